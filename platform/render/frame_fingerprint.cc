/*
 * Walks the draw list once and folds what each object shows into a running hash, while two flags
 * note motion that the hash does not express. The hash depends on order, so the same objects drawn
 * in another order give another number. Focus, caret and note are added last, after the scene.
 */
#include "platform/render/frame_fingerprint.h"

#include <cstring>
#include <string_view>

#include "platform/engine/ambient_motion.h"
#include "platform/engine/animator.h"
#include "platform/engine/widgets.h"
#include "platform/render/scene_layout.h"

namespace td {

namespace {

// FNV-1a over the bytes fed in.
class Hash {
 public:
  void bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ p[i]) * 0x100000001b3ull;
  }
  // Hashes the raw memory of v, so it suits scalars, enums and pointers; a struct with padding
  // would bring in indeterminate bytes.
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
  void text(std::string_view s) {
    // The length goes first so that neighbouring strings cannot run together: "ab", "c" and "a",
    // "bc" feed different bytes.
    value(s.size());
    bytes(s.data(), s.size());
  }
  void colour(const Color& c) {
    for (float f : {c.r, c.g, c.b, c.a}) value(f);
  }
  uint64_t result() const { return h_; }

 private:
  uint64_t h_ = 0xcbf29ce484222325ull;
};

// Whether the object or one of its parents moves for the eye only.
bool inAmbientMotion(const SceneObject& object) {
  // Starts at the object itself; a disabled component does not end the search, as a parent may
  // still have an enabled one.
  for (const SceneObject* o = &object; o; o = o->parent())
    if (const AmbientMotion* m = o->GetComponent<AmbientMotion>(); m && m->enabled()) return true;
  return false;
}

}  // namespace

FrameLook frameLook(App& app, const FrameOverlay& overlay) {
  FrameLook look;
  Hash h;
  for (const DrawItem& item : collectDrawList(app.scenes())) {
    const SceneObject& o = *item.object;
    // The address stands for identity, so swapping one object for a lookalike still changes the
    // number.
    h.value(&o);
    const bool ambient = inAmbientMotion(o);
    look.ambient = look.ambient || ambient;
    // Hashing the place of a drifting object would change the number on each step of its motion
    // and defeat the slower ambient rate.
    if (!ambient)
      for (float f : {item.world.a, item.world.b, item.world.c, item.world.d, item.world.tx, item.world.ty}) h.value(f);
    h.value(o.rect().size.x);
    h.value(o.rect().size.y);
    if (const Image* image = o.GetComponent<Image>(); image && image->enabled()) {
      h.value(image->sprite.get());
      h.colour(image->color);
      h.value(image->fillAmount);
      h.value(image->filled);
      h.value(image->fillMethod);
      h.value(image->cornerRadius);
    }
    if (const Text* t = o.GetComponent<Text>(); t && t->enabled()) {
      h.text(t->text);
      h.value(t->fontSize);
      h.colour(t->color);
      h.value(t->alignment);
      h.value(t->bold);
    }
    if (const InputField* f = o.GetComponent<InputField>(); f && f->enabled()) {
      h.text(f->text());
      h.text(f->placeholder);
      h.value(f->contentType);
    }
    if (const Animator* a = o.GetComponent<Animator>(); a && a->enabled() && a->playing() && !ambient)
      look.animating = true;
  }
  h.value(overlay.focused);
  // The blink phase counts only while a field has focus; otherwise an idle window would be redrawn
  // at each blink.
  if (overlay.focused) h.value(caretVisible(app.unscaledTime()));
  h.text(overlay.note);
  look.fingerprint = h.result();
  return look;
}

}  // namespace td
