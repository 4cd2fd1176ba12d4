// Recipe parser: turns recipe text into voices and a flat list of timed notes.
// Blocks (voice, repeat) are expanded here, so rendering only ever sees plain notes.
// Leans on recipe.h; times in beats are turned into seconds as they are read.
#include "tools/synth/recipe.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <sstream>

namespace synth {
namespace {

// One logical line, after comments are cut and continuations joined. read_lines drops lines
// without words, so the parser can read words[0] unchecked.
struct Line {
  std::string where;  // "file:line", for messages
  std::vector<std::string> words;
};

// Being noreturn lets functions with a result, such as find_end, finish on a call to it.
[[noreturn]] void fail(const Line& line, const std::string& message) {
  throw RecipeError(line.where + ": " + message);
}

std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Splits text into lines without comments; a line ending in '\' continues on the next one.
std::vector<Line> read_lines(std::string_view text, const std::string& name) {
  std::vector<Line> lines;
  std::string pending;
  int pending_start = 0;
  int number = 0;
  size_t pos = 0;
  // `<=` gives the text after the last newline its own pass, even when it is empty, so a final
  // line without a newline is still read.
  while (pos <= text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string raw(text.substr(pos, eol - pos));
    pos = eol + 1;
    ++number;
    // A comment starts with '#' at the start of a word, so sharps such as F#4 stay notes.
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) {
        raw.resize(i);
        break;
      }
    }
    while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back()))) raw.pop_back();
    // Tested after the comment and trailing blanks are gone: a backslash may be followed by a
    // comment, one inside a comment does not count, and the carriage return of a CRLF file does
    // not hide it.
    bool continues = !raw.empty() && raw.back() == '\\';
    if (continues) raw.pop_back();
    // pending gets at least a space on every pass, so it is empty only at the start of a logical
    // line. Messages therefore name the first physical line of a continued statement.
    if (pending.empty()) pending_start = number;
    pending += ' ' + raw;
    // On the last line there is nothing to join, so a trailing backslash there still lets the
    // collected words through.
    if (continues && pos <= text.size()) continue;
    auto words = split_words(pending);
    if (!words.empty()) lines.push_back({name + ":" + std::to_string(pending_start), words});
    pending.clear();
  }
  return lines;
}

// Accepts the text only if the whole of it is a finite number: '3s' fails because characters are
// left over, and 'inf' and 'nan', which from_chars can read, fail the isfinite test.
std::optional<double> to_number(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

double number(const Line& line, std::string_view text, const char* what) {
  auto value = to_number(text);
  if (!value) fail(line, std::string("expected a number for ") + what + ", got '" + std::string(text) + "'");
  return *value;
}

// Splits the words of a line into positional words and key=value options.
struct Args {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
};

// `first` skips the statement word. A word is an option only if something stands before its first
// '=', so 'v=0.5' is one and '=5' stays positional. Later '=' signs belong to the value.
Args split_args(const Line& line, size_t first) {
  Args args;
  for (size_t i = first; i < line.words.size(); ++i) {
    const std::string& w = line.words[i];
    if (size_t eq = w.find('='); eq != std::string::npos && eq > 0) {
      if (!args.options.emplace(w.substr(0, eq), w.substr(eq + 1)).second) {
        fail(line, "option '" + w.substr(0, eq) + "' given twice");
      }
    } else {
      args.positional.push_back(w);
    }
  }
  return args;
}

// Both bounds are allowed. NaN would pass these comparisons, so the value has to come from
// to_number, which rejects it.
void check_range(const Line& line, const char* what, double value, double lo, double hi) {
  if (value < lo || value > hi) {
    std::ostringstream msg;
    msg << what << " must be within " << lo << ".." << hi << ", got " << value;
    fail(line, msg.str());
  }
}

// Upper limit for pitches and for a layer's fixed frequency; filter cutoffs stop at 95 percent of
// it.
constexpr double kNyquist = kSampleRate / 2.0;

// Starts from the defaults of Layer and overwrites only what the line names. Options arrive sorted
// by key, not in written order, so rules that involve two options wait until the loop is done.
Layer parse_layer(const Line& line) {
  Args args = split_args(line, 1);
  if (args.positional.size() != 1) fail(line, "a layer names one wave: sine, tri, saw, square, noise or fm");
  static const std::map<std::string, Wave> waves = {
      {"sine", Wave::Sine}, {"tri", Wave::Triangle}, {"saw", Wave::Saw},
      {"square", Wave::Square}, {"noise", Wave::Noise}, {"fm", Wave::Fm}};
  auto wave = waves.find(args.positional[0]);
  if (wave == waves.end()) fail(line, "unknown wave '" + args.positional[0] + "'");
  Layer layer;
  layer.wave = wave->second;

  // Ties an option name to the Layer member it sets and its inclusive bounds. A further numeric
  // option needs just one more row in the table below.
  struct Field {
    double Layer::*member;
    double lo, hi;
  };
  static const std::map<std::string, Field> fields = {
      {"ratio", {&Layer::ratio, 0.01, 64}},        {"hz", {&Layer::hz, 1, kNyquist}},
      {"detune", {&Layer::detune, -1200, 1200}},   {"level", {&Layer::level, 0, 10}},
      {"delay", {&Layer::delay, 0, 10}},           {"attack", {&Layer::attack, 0, 10}},
      {"decay", {&Layer::decay, 0, 30}},           {"sustain", {&Layer::sustain, 0, 1}},
      {"release", {&Layer::release, 0.0005, 10}},  {"glide", {&Layer::glide, 0.05, 20}},
      {"glidet", {&Layer::glide_time, 0.0005, 5}}, {"vib", {&Layer::vibrato_rate, 0, 40}},
      {"vibcents", {&Layer::vibrato_depth, 0, 200}}, {"trem", {&Layer::tremolo_rate, 0, 100}},
      {"tremdepth", {&Layer::tremolo_depth, 0, 1}}, {"mod", {&Layer::mod_ratio, 0.01, 32}},
      {"index", {&Layer::index, 0, 50}},           {"idecay", {&Layer::index_decay, 0, 30}},
      {"to", {&Layer::cutoff_to, 10, kNyquist * 0.95}}, {"sweep", {&Layer::sweep, 0.001, 30}},
      {"q", {&Layer::q, 0.1, 30}},                 {"grain", {&Layer::grain, 0, 2000}},
      {"graindepth", {&Layer::grain_depth, 0, 1}}};
  static const std::map<std::string, FilterKind> filters = {
      {"lp", FilterKind::Lowpass}, {"hp", FilterKind::Highpass}, {"bp", FilterKind::Bandpass}};

  for (const auto& [key, text] : args.options) {
    double value = number(line, text, key.c_str());
    // The filter keys come first because each sets two members, the kind and the cutoff: 'lp=800'
    // means a lowpass at 800 Hz. A second one is refused since a layer holds a single filter.
    if (auto f = filters.find(key); f != filters.end()) {
      if (layer.filter != FilterKind::None) fail(line, "a layer has at most one filter (lp, hp or bp)");
      check_range(line, key.c_str(), value, 10, kNyquist * 0.95);
      layer.filter = f->second;
      layer.cutoff = value;
      continue;
    }
    auto field = fields.find(key);
    if (field == fields.end()) fail(line, "unknown layer option '" + key + "'");
    check_range(line, key.c_str(), value, field->second.lo, field->second.hi);
    layer.*(field->second.member) = value;
  }
  if (layer.cutoff_to > 0 && layer.filter == FilterKind::None) {
    fail(line, "'to' sweeps a filter: give lp, hp or bp as well");
  }
  // Looks at the options as written, not at the layer's values, because a default could not be
  // told from a value the user gave.
  if (layer.wave != Wave::Fm && (args.options.count("mod") || args.options.count("index"))) {
    fail(line, "mod and index belong to the fm wave");
  }
  return layer;
}

// Holds the state of one parse. Included files run through the same object, so tempo, voices, seed
// and notes carry over from file to file in reading order.
class Parser {
 public:
  Recipe recipe;

  // Runs lines begin to end - 1. `offset` is the start of the enclosing repeat pass in seconds and
  // `depth` the number of repeats around these lines. After a block, i moves to its 'end', which
  // the loop then steps over.
  void run(const std::vector<Line>& lines, size_t begin, size_t end, double offset, int depth) {
    for (size_t i = begin; i < end; ++i) {
      const Line& line = lines[i];
      const std::string& word = line.words[0];
      if (word == "voice") {
        if (offset != 0 || depth > 0) fail(line, "voices are defined at the top level, not inside repeat");
        size_t close = find_end(lines, i, end);
        define_voice(lines, i, close);
        i = close;
      } else if (word == "repeat") {
        size_t close = find_end(lines, i, end);
        Args args = split_args(line, 1);
        if (args.positional.size() != 2 || !args.options.empty()) fail(line, "usage: repeat <count> <span>");
        double count = number(line, args.positional[0], "the count");
        double span = number(line, args.positional[1], "the span");
        if (count < 1 || count > 1000 || count != std::floor(count)) fail(line, "the count is a whole number 1..1000");
        if (span <= 0) fail(line, "the span must be positive");
        // The body is interpreted afresh on each pass with a later offset. At tempo 120, 'repeat 4
        // 2' gives passes at 0, 1, 2 and 3 seconds; a nested repeat adds its own steps to those.
        for (int k = 0; k < static_cast<int>(count); ++k) {
          run(lines, i + 1, close, offset + k * span * unit(), depth + 1);
        }
        i = close;
      } else if (word == "end") {
        fail(line, "'end' without voice or repeat");
      } else {
        statement(line, offset, depth);
      }
    }
  }

  // Checks that need the whole recipe, since 'loop' may come before 'length' and notes may come
  // from includes. Must be called once, after all text is parsed.
  void finish(const std::string& name) {
    const std::string where = name + ": ";
    if (recipe.length <= 0) throw RecipeError(where + "no length: give 'length <seconds>' or 'tempo' and 'bars'");
    if (recipe.notes.empty()) throw RecipeError(where + "the recipe plays no note");
    if (recipe.loop == LoopMode::Crossfade && recipe.crossfade >= recipe.length / 2) {
      throw RecipeError(where + "the crossfade must be shorter than half the loop");
    }
  }

  void include(const Line& line, const std::filesystem::path& dir, int include_depth) {
    if (line.words.size() != 2) fail(line, "usage: include <file>");
    // The top file counts as 0, so a file that includes itself ends in this error and not in
    // endless recursion.
    if (include_depth > 8) fail(line, "includes nest too deeply");
    std::filesystem::path file = dir / line.words[1];
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(line, "cannot read '" + file.string() + "'");
    std::stringstream text;
    text << in.rdbuf();
    // Recorded as soon as the file has been read, before its own includes, so sources follow the
    // order of opening.
    recipe.sources.push_back(file);
    // Passes on the included file's own folder, so paths inside it are relative to it and not to
    // the top recipe.
    parse_text(text.str(), file.string(), file.parent_path(), include_depth + 1);
  }

  void parse_text(std::string_view text, const std::string& name, const std::filesystem::path& dir,
                  int include_depth) {
    std::vector<Line> lines = read_lines(text, name);
    // Includes are spliced in where they stand; everything else is run in order.
    size_t start = 0;
    // The extra pass at i == lines.size() runs whatever follows the last include. Each stretch
    // between includes is run on its own, so a voice or repeat block has to open and close within
    // one stretch.
    for (size_t i = 0; i <= lines.size(); ++i) {
      if (i == lines.size() || lines[i].words[0] == "include") {
        run(lines, start, i, 0, 0);
        if (i < lines.size()) include(lines[i], dir, include_depth);
        start = i + 1;
      }
    }
  }

 private:
  // 0 means no tempo has been set; an accepted tempo is at least 20.
  double bpm_ = 0;
  double beats_per_bar_ = 4;
  uint32_t seed_base_ = 0x9e3779b9u;
  // Maps a voice name to its position in recipe.voices, which notes store too, so voices may only
  // be appended, never moved or removed.
  std::map<std::string, int> voice_index_;

  // Seconds per beat, or 1 without a tempo, so the same statements read times as beats or as
  // seconds. Tempo 120 gives 0.5.
  double unit() const { return bpm_ > 0 ? 60.0 / bpm_ : 1.0; }

  // Finds the 'end' that matches the block opened at `open`, counting nested blocks on the way.
  // The search stays below `end`, so an inner block cannot take a line outside the enclosing one.
  static size_t find_end(const std::vector<Line>& lines, size_t open, size_t end) {
    int depth = 0;
    for (size_t i = open; i < end; ++i) {
      const std::string& w = lines[i].words[0];
      if (w == "voice" || w == "repeat") ++depth;
      if (w == "end" && --depth == 0) return i;
    }
    fail(lines[open], "'" + lines[open].words[0] + "' is never closed by 'end'");
  }

  // Builds the whole voice before registering it. Names must be new, and since find_voice knows
  // only finished voices, a voice has to be defined above the notes that use it.
  void define_voice(const std::vector<Line>& lines, size_t open, size_t close) {
    const Line& head = lines[open];
    Args args = split_args(head, 1);
    if (args.positional.size() != 1) fail(head, "usage: voice <name> [gain=] [pan=]");
    Voice voice;
    voice.name = args.positional[0];
    if (voice_index_.count(voice.name)) fail(head, "voice '" + voice.name + "' is defined twice");
    for (const auto& [key, text] : args.options) {
      double value = number(head, text, key.c_str());
      if (key == "gain") {
        check_range(head, "gain", value, 0, 10);
        voice.gain = value;
      } else if (key == "pan") {
        check_range(head, "pan", value, -1, 1);
        voice.pan = value;
      } else {
        fail(head, "unknown voice option '" + key + "'");
      }
    }
    for (size_t i = open + 1; i < close; ++i) {
      if (lines[i].words[0] != "layer") fail(lines[i], "a voice holds only 'layer' lines");
      voice.layers.push_back(parse_layer(lines[i]));
    }
    if (voice.layers.empty()) fail(head, "voice '" + voice.name + "' has no layer");
    // The size before the push is the index the voice is about to get; the name is read here
    // because the next line moves the voice away.
    voice_index_[voice.name] = static_cast<int>(recipe.voices.size());
    recipe.voices.push_back(std::move(voice));
  }

  int find_voice(const Line& line, const std::string& name) const {
    auto it = voice_index_.find(name);
    if (it == voice_index_.end()) fail(line, "unknown voice '" + name + "'");
    return it->second;
  }

  // 'x' stands for no pitch and yields 0, which add_note then checks against the voice. Failures
  // of parse_pitch are negative, so the test below turns them into an error.
  double pitch(const Line& line, std::string_view text) const {
    if (text == "x") return 0;
    double hz = parse_pitch(text);
    if (hz <= 0 || hz >= kNyquist) fail(line, "not a pitch: '" + std::string(text) + "'");
    return hz;
  }

  // The single place where notes enter the recipe; note, chord and seq all end here. start and
  // gate are already in seconds, and freq 0 means the note has no pitch.
  void add_note(const Line& line, int voice, double start, double gate, double freq, double velocity,
                const Args& args) {
    const Voice& v = recipe.voices[voice];
    // An unpitched note works only if every layer is noise or has its own hz. 0 is a clear mark
    // for a missing hz, as the option's range starts at 1.
    if (freq == 0) {
      for (const Layer& layer : v.layers) {
        if (layer.wave != Wave::Noise && layer.hz == 0) {
          fail(line, "voice '" + v.name + "' follows the note's pitch: give a pitch, not x");
        }
      }
    }
    Note note;
    note.voice = voice;
    note.start = start;
    note.gate = gate;
    note.freq = freq;
    note.velocity = velocity;
    // The voice's pan is only the default; a pan option on the statement replaces it and is not
    // added to it.
    note.pan = v.pan;
    if (auto it = args.options.find("pan"); it != args.options.end()) {
      note.pan = number(line, it->second, "pan");
      check_range(line, "pan", note.pan, -1, 1);
    }
    // A fixed mix of the seed and the note's number: the same recipe always sounds the same.
    note.seed = seed_base_ ^ (static_cast<uint32_t>(recipe.notes.size() + 1) * 2654435761u);
    recipe.notes.push_back(note);
  }

  // Reads an optional key; the fallback is returned as it is, without a range check.
  double option(const Line& line, const Args& args, const char* key, double fallback, double lo,
                double hi) const {
    auto it = args.options.find(key);
    if (it == args.options.end()) return fallback;
    double value = number(line, it->second, key);
    check_range(line, key, value, lo, hi);
    return value;
  }

  // Without this check a misspelled key would go unnoticed and the default would be used in its
  // place.
  void only_options(const Line& line, const Args& args, std::initializer_list<const char*> keys) const {
    for (const auto& [key, text] : args.options) {
      bool known = false;
      for (const char* k : keys) known = known || key == k;
      if (!known) fail(line, "unknown option '" + key + "' for " + line.words[0]);
    }
  }

  // Handles every statement that is not a block. `offset` matters only for notes, chords and seqs,
  // the only ones let into a repeat; settings would merely be set again on each pass.
  void statement(const Line& line, double offset, int depth) {
    const std::string& word = line.words[0];
    Args args = split_args(line, 1);
    auto& p = args.positional;
    // Counts positional words only, so options do not upset the number a statement asks for.
    auto need = [&](size_t n, const char* usage) {
      if (p.size() != n) fail(line, std::string("usage: ") + usage);
    };
    bool is_note = word == "note" || word == "chord" || word == "seq";
    if (!is_note && depth > 0) fail(line, "only notes, chords and seqs go inside repeat");

    if (word == "channels") {
      need(1, "channels 1|2");
      double n = number(line, p[0], "channels");
      if (n != 1 && n != 2) fail(line, "channels is 1 or 2");
      recipe.channels = static_cast<int>(n);
    } else if (word == "tempo") {
      if (p.size() != 1 && p.size() != 2) fail(line, "usage: tempo <bpm> [beats per bar]");
      // Earlier notes were already turned into seconds with the old unit, so a later tempo would
      // leave the recipe with two time scales.
      if (!recipe.notes.empty() || bpm_ > 0) fail(line, "the tempo is set once, before any note");
      bpm_ = number(line, p[0], "the tempo");
      check_range(line, "tempo", bpm_, 20, 400);
      if (p.size() == 2) beats_per_bar_ = number(line, p[1], "beats per bar");
      check_range(line, "beats per bar", beats_per_bar_, 1, 16);
    } else if (word == "length") {
      need(1, "length <seconds>");
      recipe.length = number(line, p[0], "the length");
      check_range(line, "length", recipe.length, 0.01, 600);
    } else if (word == "bars") {
      need(1, "bars <count>");
      if (bpm_ <= 0) fail(line, "bars needs a tempo first");
      double bars = number(line, p[0], "bars");
      check_range(line, "bars", bars, 1, 1000);
      // Writes the same field as 'length', so the later of the two wins. At tempo 120 with 4 beats
      // per bar, 8 bars make 8 * 4 * 0.5 = 16 seconds.
      recipe.length = bars * beats_per_bar_ * unit();
    } else if (word == "loop") {
      if (p.empty()) fail(line, "usage: loop none|wrap|crossfade <seconds>");
      if (p[0] == "none" && p.size() == 1) {
        recipe.loop = LoopMode::None;
      } else if (p[0] == "wrap" && p.size() == 1) {
        recipe.loop = LoopMode::Wrap;
      } else if (p[0] == "crossfade" && p.size() == 2) {
        recipe.loop = LoopMode::Crossfade;
        recipe.crossfade = number(line, p[1], "the crossfade");
        // Only the absolute range is checked here; the comparison with the loop's length waits for
        // finish, as the length may not be known yet.
        check_range(line, "crossfade", recipe.crossfade, 0.001, 10);
      } else {
        fail(line, "usage: loop none|wrap|crossfade <seconds>");
      }
    } else if (word == "peak") {
      need(1, "peak <dBFS>");
      recipe.peak_db = number(line, p[0], "the peak");
      check_range(line, "peak", recipe.peak_db, -40, -0.1);
    } else if (word == "fade") {
      need(2, "fade <in seconds> <out seconds>");
      recipe.fade_in = number(line, p[0], "the fade in");
      recipe.fade_out = number(line, p[1], "the fade out");
      check_range(line, "fade in", recipe.fade_in, 0.0005, 5);
      check_range(line, "fade out", recipe.fade_out, 0.0005, 5);
    } else if (word == "seed") {
      need(1, "seed <number>");
      // Affects the notes that follow; those already added keep the seed they were given.
      seed_base_ = static_cast<uint32_t>(number(line, p[0], "the seed")) * 2246822519u + 1;
    } else if (word == "lowpass" || word == "highpass") {
      need(1, "lowpass|highpass <hz>");
      double hz = number(line, p[0], "the cutoff");
      check_range(line, word.c_str(), hz, 10, kNyquist * 0.95);
      (word == "lowpass" ? recipe.fx.lowpass : recipe.fx.highpass) = hz;
    } else if (word == "echo") {
      need(0, "echo time=<seconds> feedback=<0..0.9> mix=<0..1>");
      only_options(line, args, {"time", "feedback", "mix"});
      // Options left out take these defaults, so a bare 'echo' is valid. The feedback limit of 0.9
      // keeps each echo weaker than the one before.
      recipe.fx.echo_time = option(line, args, "time", 0.3, 0.01, 3);
      recipe.fx.echo_feedback = option(line, args, "feedback", 0.3, 0, 0.9);
      recipe.fx.echo_mix = option(line, args, "mix", 0.2, 0, 1);
    } else if (word == "reverb") {
      need(0, "reverb mix=<0..1> room=<0..0.95> damp=<0..1>");
      only_options(line, args, {"mix", "room", "damp"});
      recipe.fx.reverb_mix = option(line, args, "mix", 0.2, 0, 1);
      recipe.fx.reverb_room = option(line, args, "room", 0.75, 0, 0.95);
      recipe.fx.reverb_damp = option(line, args, "damp", 0.4, 0, 1);
    } else if (word == "note") {
      need(4, "note <voice> <time> <length> <pitch> [v=] [pan=]");
      only_options(line, args, {"v", "pan"});
      // offset is in seconds already, so only the written time is scaled. At tempo 120, time 1 in
      // a pass that starts at 4 seconds gives 4.5.
      double start = offset + number(line, p[1], "the time") * unit();
      double gate = number(line, p[2], "the length") * unit();
      if (gate <= 0) fail(line, "the length must be positive");
      add_note(line, find_voice(line, p[0]), start, gate, pitch(line, p[3]),
               option(line, args, "v", 1, 0, 4), args);
    } else if (word == "chord") {
      if (p.size() < 4) fail(line, "usage: chord <voice> <time> <length> <pitch>... [v=] [pan=]");
      only_options(line, args, {"v", "pan"});
      int voice = find_voice(line, p[0]);
      double start = offset + number(line, p[1], "the time") * unit();
      double gate = number(line, p[2], "the length") * unit();
      if (gate <= 0) fail(line, "the length must be positive");
      double v = option(line, args, "v", 1, 0, 4);
      // Each pitch becomes a note of its own, with the same start, length and velocity but a
      // different seed.
      for (size_t i = 3; i < p.size(); ++i) add_note(line, voice, start, gate, pitch(line, p[i]), v, args);
    } else if (word == "seq") {
      sequence(line, args, offset);
    } else {
      fail(line, "unknown statement '" + word + "'");
    }
  }

  // seq <voice> <time> <step> tokens...: one token per step; a pitch (or pitches joined by '+',
  // with an optional ':velocity') starts notes, '-' holds them one step longer, '.' is a rest,
  // '|' only marks bars for the reader.
  void sequence(const Line& line, const Args& args, double offset) {
    const auto& p = args.positional;
    if (p.size() < 4) fail(line, "usage: seq <voice> <time> <step> [v=] [pan=] [gate=] tokens...");
    only_options(line, args, {"v", "pan", "gate"});
    int voice = find_voice(line, p[0]);
    double start = offset + number(line, p[1], "the time") * unit();
    // The step is given in beats when there is a tempo: at tempo 120 a step of 0.5 lasts 0.25
    // seconds.
    double step = number(line, p[2], "the step") * unit();
    if (step <= 0) fail(line, "the step must be positive");
    double v = option(line, args, "v", 1, 0, 4);
    // The share of the held time that a note sounds; below 1 it leaves a gap before the next one.
    double gate = option(line, args, "gate", 1, 0.05, 1);

    // The pitches now sounding, not yet added because a later '-' may lengthen them. `at` is the
    // current step, held_from the step they began on.
    std::vector<double> held;
    double held_velocity = 1;
    int held_from = 0, held_steps = 0, at = 0;
    // Adds the held pitches as notes. With steps of 0.25 seconds, 'C4 - . E4' puts C4 at 0 for 0.5
    // seconds and E4 at 0.75; gate=0.5 would shorten C4 to 0.25.
    auto flush = [&] {
      for (double hz : held) {
        add_note(line, voice, start + held_from * step, held_steps * step * gate, hz, v * held_velocity, args);
      }
      held.clear();
    };
    for (size_t i = 3; i < p.size(); ++i) {
      std::string_view token = p[i];
      // Skips the `++at` below, so a bar mark takes no time.
      if (token == "|") continue;
      if (token == "-") {
        // A rest empties `held`, so '-' right after '.' is an error too.
        if (held.empty()) fail(line, "'-' holds a note, but no note is sounding");
        ++held_steps;
      } else if (token == ".") {
        flush();
      } else {
        // The old notes must go out before velocity, start and step count are overwritten for the
        // new ones.
        flush();
        held_velocity = 1;
        // The velocity is cut off before the split at '+', so it applies to the whole group:
        // 'C4+E4:0.5' starts both at half. It is multiplied by the line's v.
        if (size_t colon = token.find(':'); colon != std::string_view::npos) {
          held_velocity = number(line, token.substr(colon + 1), "the velocity");
          check_range(line, "velocity", held_velocity, 0, 4);
          token = token.substr(0, colon);
        }
        while (!token.empty()) {
          size_t plus = token.find('+');
          held.push_back(pitch(line, token.substr(0, plus)));
          token = plus == std::string_view::npos ? std::string_view{} : token.substr(plus + 1);
        }
        held_from = at;
        held_steps = 1;
      }
      ++at;
    }
    // The last notes have no following token to end them, so they are added here.
    flush();
  }
};

}  // namespace

// Returns hertz, or -1 if the text is neither a note name nor a positive number. Note names need a
// capital letter and an octave 0..9; 'b' after the letter is a flat.
double parse_pitch(std::string_view text) {
  if (text.empty()) return -1;
  // Semitones above C, because octave numbers change at C and not at A.
  static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  char letter = text[0];
  if (letter >= 'A' && letter <= 'G') {
    int semitone = kSemitone[letter - 'A'];
    size_t i = 1;
    // Accidentals add up, and may cross the octave: Cb4 becomes -1 semitones in octave 4, the same
    // as B3.
    for (; i < text.size() && (text[i] == '#' || text[i] == 'b'); ++i) semitone += text[i] == '#' ? 1 : -1;
    int octave = 0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), octave);
    if (i == text.size() || ec != std::errc() || end != text.data() + text.size() || octave < 0 || octave > 9) {
      return -1;
    }
    // A4 gives 5 * 12 + 9 = 69 and so 440 Hz; C4 gives 60, about 261.6 Hz.
    int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  }
  auto hz = to_number(text);
  return hz && *hz > 0 ? *hz : -1;
}

// `name` only labels messages and `dir` is where includes are looked up. The result's sources list
// just the included files, since the text itself may not come from a file.
Recipe parse_recipe(std::string_view text, const std::string& name, const std::filesystem::path& dir) {
  Parser parser;
  parser.parse_text(text, name, dir, 0);
  parser.finish(name);
  // A member is not moved on return by itself; without std::move the voices and notes would be
  // copied.
  return std::move(parser.recipe);
}

Recipe load_recipe(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw RecipeError(file.string() + ": cannot read the recipe");
  std::stringstream text;
  text << in.rdbuf();
  Recipe recipe = parse_recipe(text.str(), file.string(), file.parent_path());
  // Puts the recipe itself ahead of its includes, so the list names every file that was read.
  recipe.sources.insert(recipe.sources.begin(), file);
  return recipe;
}

}  // namespace synth
