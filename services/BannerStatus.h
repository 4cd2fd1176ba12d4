// The life of one banner view, as its status listener hears it.
#pragma once

enum class BannerStatus { None = 0, Loading = 1, Loaded = 2, FailedToLoad = 3, Opening = 4, Closed = 5, Show = 6, Hide = 7 };
