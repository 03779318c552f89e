/*
 * Puts one line on a plate and takes it down by a delayed call that each new line restarts.
 */
#include "match/match_note.h"

#include "platform/engine/app.h"
#include "platform/engine/widgets.h"

namespace td {

void MatchNote::show(const std::string& line) {
  if (Text* t = text.get()) t->text = line;
  if (SceneObject* p = panel.get()) p->SetActive(true);
  app().log().info("Match note: " + line);
  // Drops the earlier line's pending hide, which would otherwise cut the new line short.
  CancelInvoke("hide");
  Invoke("hide", kSeconds, [this] { hide(); });
}

void MatchNote::hide() {
  CancelInvoke("hide");
  if (SceneObject* p = panel.get()) p->SetActive(false);
}

std::string MatchNote::shown() const {
  const SceneObject* p = panel.get();
  const Text* t = text.get();
  return p && t && p->activeInHierarchy() ? t->text : std::string();
}

}  // namespace td
