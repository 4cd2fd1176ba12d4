// What the game shell calls on the other subsystems. Each subsystem's controller implements the
// interface of its role (C_HandConstructor is a HandStagePort, the Next button a ButtonPort...),
// so the shell, the scene and the tests meet on these names and nothing else. Link<I> is a weak
// reference to a component seen through one of its interfaces; the scene sets each one once.
#pragma once
#include <cassert>
#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/core/task.h"
#include "engine/render/texture.h"

// Order in which the game manager initialises the controllers at scene start.
enum class InitOrder {
  Variable = 1,
  SpriteNail,
  Sound,
  Menu,
  Gallery,
  Steps,
  Hand,
  Fingers,
  Photo,
};

// A controller the game manager initialises, once per scene load, in InitOrder.
class ControllerPort {
 public:
  virtual ~ControllerPort() = default;
  virtual InitOrder init_order() const = 0;
  virtual void f_Init() = 0;
};

// An on-screen button that slides in and out with its step.
class ButtonPort {
 public:
  virtual ~ButtonPort() = default;
  virtual void f_ActivButton() = 0;    // slide in
  virtual void f_DiactivButton() = 0;  // slide out
  virtual void f_RestartPos() = 0;     // jump to the parked position
};

// A tool panel of a workshop step.
class PanelPort {
 public:
  virtual ~PanelPort() = default;
  virtual void f_ActivPanel() = 0;
  virtual void f_DiactivPanel() = 0;
};

// A colour row: also parks without stopping its other motion.
class ColorPanelPort : public PanelPort {
 public:
  virtual void f_TargetPanel() = 0;
};

class CharacterPort {
 public:
  virtual ~CharacterPort() = default;
  virtual void Deactivate() = 0;
  virtual void ActivateFinalAnimation() = 0;
};

// What the photo needs from the character presenter: the tag of the variant chosen this game.
class SortingTagSource {
 public:
  virtual ~SortingTagSource() = default;
  virtual std::string GetSelectedCharacterVariantTag() const = 0;
};

// What the gallery needs from the character presenter: its variants, each one's sorting tag (the
// photos' tag) and its gallery picture, by the variant's number.
class GalleryVariantsPort {
 public:
  virtual ~GalleryVariantsPort() = default;
  virtual int32_t VariantCount() const = 0;
  virtual std::string VariantSortingTag(int32_t index) const = 0;
  virtual eng::TexturePtr VariantGalleryIcon(int32_t index) const = 0;
};

class RingPort {
 public:
  virtual ~RingPort() = default;
  virtual void DeactivateButtonsRingsAnimation() = 0;
};

class InstrumentPort {
 public:
  virtual ~InstrumentPort() = default;
  virtual void f_RestartPos() = 0;
  virtual void f_IntiPos() = 0;
};

class SoundPort {
 public:
  virtual ~SoundPort() = default;
  virtual void f_ActivBG() = 0;
  virtual void f_Clik(int id) = 0;
  virtual void f_Saund(int id) = 0;  // one-shot effect 0..4 (dropped while one plays)
};

class MenuPort {
 public:
  virtual ~MenuPort() = default;
  virtual void f_DiactivLevel() = 0;
};

class HandStagePort {
 public:
  virtual ~HandStagePort() = default;
  virtual void f_StartGame() = 0;
  virtual void f_DiactivAllFinger() = 0;
  virtual void f_ActivHand(bool activ, int idFinger) = 0;
  virtual void f_ActivHandMuve(int idHandMuve) = 0;
  virtual void f_ActivFingers(int idButton, bool activ) = 0;
};

class FingerWorkPort {
 public:
  virtual ~FingerWorkPort() = default;
  virtual void f_ActivFinger(int idFinger) = 0;
  // Started by name ("IEDiactivFinger") on the implementing component; ends when the finger is back.
  virtual eng::Task IEDiactivFinger() = 0;
  virtual void f_NextStep() = 0;
};

// The nail painting controller.
class PaintPort {
 public:
  virtual ~PaintPort() = default;
  virtual void f_Init() = 0;
  // A new canvas over finger `id`'s colour texture, placed where `nail` is on screen.
  virtual void f_ActivDraw(int id, eng::Transform& nail) = 0;
  virtual void f_DoneDraw() = 0;
  // The drawing switch: touches reach the canvas only while it is on.
  virtual void f_SetActivDraw(bool on) = 0;
};

// The ornament stencils of the close-up (stencil 44 is the clear one).
class OrnamentPort {
 public:
  virtual ~OrnamentPort() = default;
  virtual void f_SetOrnament(int id) = 0;
  virtual void f_SetOrnamentNext(int id) = 0;
};

// The decoration spawner of the rhinestone stage.
class DecorSpawnerPort {
 public:
  virtual ~DecorSpawnerPort() = default;
  virtual void f_StartLevel() = 0;
};

// A colour swatch button showing palette colour `id`.
class SwatchPort {
 public:
  virtual ~SwatchPort() = default;
  virtual void f_SetColor(int id) = 0;
};

// A decoration dropped on a nail, as the finger that carries it sees it.
class DecorationPort {
 public:
  virtual ~DecorationPort() = default;
  virtual void f_OffDecor() = 0;                     // no longer draggable
  virtual void f_SetNail(eng::Transform& place) = 0;  // moves onto the hand's place for the finger
  virtual void f_Delited() = 0;                      // destroys the decoration's object
};

class PhotoPort {
 public:
  virtual ~PhotoPort() = default;
  virtual void f_Photo() = 0;
  virtual void HidePhotoFrame() = 0;
};

class GalleryPort {
 public:
  virtual ~GalleryPort() = default;
  virtual void f_Activate() = 0;
};

// Weak reference to a component through interface I. Reads as none once the object is gone.
template <class I>
class Link {
 public:
  Link() = default;
  Link(std::nullptr_t) {}
  template <class C>
  Link(C* c) : ref_(static_cast<eng::Component*>(c)), ptr_(static_cast<I*>(c)) {}
  I* get() const { return ref_ ? ptr_ : nullptr; }
  I* operator->() const {
    I* p = get();
    assert(p && "Link is none: set it in the scene builder or test it before use");
    return p;
  }
  explicit operator bool() const { return get() != nullptr; }
  eng::Component* component() const { return ref_.get(); }
  // The component seen as I, or none when it does not implement I.
  static Link of(eng::Component* c) {
    Link l;
    if (I* p = dynamic_cast<I*>(c)) {
      l.ref_ = c;
      l.ptr_ = p;
    }
    return l;
  }

 private:
  eng::Ref<eng::Component> ref_;
  I* ptr_ = nullptr;
};

// The first component of the current world that implements I, as a Link. A walk over every
// component: for tests and start-up only. Controllers use the links the scene wires.
template <class I>
Link<I> find_port() {
  for (eng::Component* c : eng::World::current()->find_components<eng::Component>())
    if (Link<I> l = Link<I>::of(c)) return l;
  return {};
}
