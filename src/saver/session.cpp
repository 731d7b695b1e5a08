// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The session's pictures: the first one, the changes and their rounds over
// the monitors, and the paints.
#include "saver/session.h"

#include <algorithm>
#include <cstdlib>

#include "common/start_marks.h"
#include "imaging/display_colors.h"
#include "imaging/preparation.h"
#include "platform/memory_return.h"
#include "saver/monitor_round.h"
#include "saver/sequencer.h"

namespace lumadex::saver {

Session::Session(SessionServices services, SessionView& view, UnitRandom random, std::uint32_t seed)
    : svc_(std::move(services)), view_(view), random_(std::move(random)), seed_(seed) {}

void Session::runWithoutLock(std::string notice) {
  noLock_ = true;
  notice_ = std::move(notice);
}

void Session::start(int pointerX, int pointerY) {
  work_.saverWindowLoaded = true;
  view_.hideCursor();
  moves_.startAt(pointerX, pointerY);
  settings::SettingsValues& s = svc_.state.settings;
  if (isSet(s.useGreenTime)) view_.runTimer(SessionTimer::StopChanging, kStopChangingMs);
  settings::SettingsSource src{svc_.registry, svc_.profilePath};
  settings::LoadSaverSettings(src, svc_.state.env, s);
  // The first picture cannot come from the desktop's wallpaper when there
  // is none: it comes from the queue instead.
  if (s.enterImage == 1 && settings::ReadCurrentWallpaper(svc_.registry) == "(None)") s.enterImage = 0;
  view_.relayout();
  // The change timer: above 32 seconds it ticks every SCTime x 10 ms and a
  // change takes 100 ticks.
  longInterval_ = s.changeSeconds > 32;
  changeMs_ = longInterval_ ? s.changeSeconds * 10 : s.changeSeconds * 1000;
  // Benchmarks of many changes set a shorter interval, in milliseconds.
  if (const char* ms = std::getenv("LUMADEX32_CHANGE_MS"); ms && std::atoi(ms) > 0) {
    longInterval_ = false;
    changeMs_ = std::atoi(ms);
  }
  StartMark("backdrop");
  firstImage();
}

void Session::firstImage() {
  settings::SettingsValues& s = svc_.state.settings;
  if (svc_.state.queue.header.count <= 0) {
    if (kind_ == SessionKind::Module) {
      // A module shows no boxes: the host's window keeps the backdrop.
      view_.present(false);
      return;
    }
    if (kind_ == SessionKind::Guarded) {
      // A locked session stays locked whatever became of its queue: the
      // screen shows the background and says why there are no pictures,
      // and only the password ends it.
      if (notice_.empty()) notice_ = kEmptyQueueMessage;
      view_.present(false);
      return;
    }
    view_.showCursor();
    svc_.boxes.message(kEmptyQueueMessage);
    view_.requestClose();
    return;
  }
  std::vector<MonitorWork*> monitors = view_.monitors();
  if (monitors.empty()) return;
  if (s.enterImage == 1) {
    // The current wallpaper goes on the primary monitor.
    if (!loadWallpaperFirst(*monitors.front())) {
      // Nothing to show; the window still shows, so input can end it, and
      // the change timer runs, so the queue's pictures follow.
      svc_.state.env.loading = false;
      clearPrepared();
      view_.present(false);
      startChangeTimer();
      return;
    }
  } else if (s.enterImage == 2) {
    // The window shows its backdrop and takes the input before the first
    // preparation, which may take seconds for a large picture: a key then
    // ends the session instead of reaching the program behind.
    view_.present(true);
    Int16 r = prepareRound(ChangeStep::Timer);
    if (work_.stopRequested || r == 0) {
      // The first entry could not be shown (it did not decode, or input
      // broke it off): the next change moves on from it.
      view_.present(false);
      startChangeTimer();
      closeHeldOff();
      return;
    }
  }
  StartMark("prepared");
  view_.present(true);
  paintImage();
  work_.repaintHeld = false;
}

bool Session::loadWallpaperFirst(MonitorWork& primary) {
  settings::SettingsValues& s = svc_.state.settings;
  queue::QueueState& q = svc_.state.queue;
  const std::string wall = settings::ReadCurrentWallpaper(svc_.registry);
  if (wall != "(None)") {
    imaging::PrepareContext ctx{svc_.state.env, q, work_, s, primary.working, scratch_, svc_.letEventsRun,
                                [this] { view_.requestClose(); }, 0, 0, {}};
    imaging::LoadOutcome o = imaging::LoadImageFile(ctx, primary.working, wall, imaging::kFormatBmp);
    if (o.loaded && imaging::NeedsDisplayReduction(svc_.state.env.screenColorDepth, primary.working.colorDepth())) {
      imaging::DisplayReduction r =
          imaging::ReduceToDisplayColors(primary.working.picture(), svc_.state.env.screenColorDepth);
      primary.working.picture() = std::move(r.picture);
    }
    if (work_.stopRequested || !o.loaded) return false;
  } else {
    s.enterImage = 0;
  }
  q.entry.originX = settings::ReadWallpaperOriginX(svc_.registry);
  q.entry.originY = settings::ReadWallpaperOriginY(svc_.registry);
  q.entry.tiled = settings::ReadTileWallpaper(svc_.registry);
  q.entry.soundChoice = 1;
  primary.entry = q.entry;
  primary.slot = 0;
  return true;
}

void Session::closeHeldOff() {
  if (work_.stopRequested && work_.saverWindowLoaded && !unloaded_ && closeTries_ > 0) view_.requestClose();
}

bool Session::prepareFor(MonitorWork& m, int slot) {
  imaging::PrepareContext ctx{svc_.state.env, svc_.state.queue, work_, svc_.state.settings, m.working, scratch_,
                              svc_.letEventsRun, [this] { view_.requestClose(); }, m.width, m.height, {}};
  // Each monitor's picture is fitted to that monitor's own size.
  ctx.fitWidth = narrow16(m.width);
  ctx.fitHeight = narrow16(m.height);
  if (!imaging::PrepareNextImage(ctx, slot)) return false;
  m.entry = svc_.state.queue.entry;
  m.slot = slot;
  return true;
}

Int16 Session::prepareRound(ChangeStep step) {
  SequencerContext seq{svc_.state.env, svc_.state.queue, work_, choosing_, random_, {}};
  // The monitors that take their next picture from the queue; with the
  // slideshow keys a monitor may go back, or forward again, in its history.
  std::vector<MonitorWork*> fresh;
  bool any = false;
  for (MonitorWork* m : view_.monitors()) {
    std::optional<int> again;
    if (step == ChangeStep::Previous) again = m->history.back();
    if (step == ChangeStep::Next) again = m->history.forward();
    if (!again) {
      if (step != ChangeStep::Previous) fresh.push_back(m);
      continue;
    }
    seq.prepare = [this, m](int slot) -> Int16 { return prepareFor(*m, slot) ? -1 : 0; };
    if (PrepareShownAgain(seq, *again) == -1) {
      any = true;
    } else {
      m->history.undo(step == ChangeStep::Previous ? -1 : +1);
    }
    if (work_.stopRequested || unloaded_) return any ? -1 : 0;
  }
  if (!fresh.empty()) {
    std::vector<MonitorPick> picks =
        ChooseForMonitors(seq, static_cast<int>(fresh.size()),
                          [this, &fresh](int i, int slot) { return prepareFor(*fresh[static_cast<size_t>(i)], slot); });
    for (size_t i = 0; i < picks.size() && i < fresh.size(); ++i) {
      if (picks[i].place == 0) continue;
      fresh[i]->history.shown(picks[i].slot);
      any = true;
    }
  }
  return any ? -1 : 0;
}

bool Session::anyPrepared() {
  std::vector<MonitorWork*> monitors = view_.monitors();
  return std::any_of(monitors.begin(), monitors.end(), [](MonitorWork* m) { return m->working.contents() != 0; });
}

void Session::clearPrepared() {
  for (MonitorWork* m : view_.monitors()) m->working.clear();
}

void Session::startChangeTimer() {
  if (svc_.state.env.runMode == RunMode::Saver && work_.saverWindowLoaded && !unloaded_ && !paused_)
    view_.runTimer(SessionTimer::Change, changeMs_);
}

void Session::changeTick() {
  if (paused_ || changesStopped_ || anyPrepared() || work_.reducingColors) return;
  if (longInterval_ && ++tickCount_ < 100) return;
  changeNow();
}

void Session::stopChangingTick() {
  if (++minutesShown_ == svc_.state.settings.greenTime) {
    changesStopped_ = true;
    view_.haltTimer(SessionTimer::StopChanging);
  }
}

bool Session::changeNow(ChangeStep step) {
  // The slideshow keys change the pictures even while the timer is off or
  // the changes have stopped.
  const bool timed = step == ChangeStep::Timer;
  if ((timed && changesStopped_) || anyPrepared() || work_.reducingColors) return false;
  if (checkingPassword_ || svc_.state.queue.fileBusy || choosing_ || painting_ ||
      (timed && svc_.state.settings.timerOff == 1) || work_.callbackDepth > 0 || !work_.saverWindowLoaded)
    return false;
  view_.haltTimer(SessionTimer::Change);
  changeUnderway_ = true;
  Int16 r = 0;
  try {
    r = prepareRound(step);
  } catch (...) {
    r = 0;
  }
  if (!work_.saverWindowLoaded || unloaded_) {
    changeUnderway_ = false;
    return true;
  }
  // A picture that could not be prepared was followed at once by the next
  // entries within the round; when none could be, the next tick tries again.
  if (r == 0 || checkingPassword_) {
    changeUnderway_ = false;
    if (checkingPassword_) clearPrepared();
    startChangeTimer();
    if (relayoutPending_) monitorsChanged();
    closeHeldOff();
    return true;
  }
  tickCount_ = 0;
  paintImage();
  work_.repaintHeld = false;
  if (timed) moves_.restart();
  changeUnderway_ = false;
  return true;
}

void Session::monitorsChanged() {
  if (unloaded_ || !work_.saverWindowLoaded) return;
  if (busy()) {
    // Pictures are being prepared or painted for the old layout.
    relayoutPending_ = true;
    return;
  }
  relayoutPending_ = false;
  clearPrepared();
  view_.relayout();
  view_.refresh();
}

void Session::paintImage() {
  if (painting_) return;
  painting_ = true;
  const settings::SettingsValues& s = svc_.state.settings;
  if (!anyPrepared()) {
    svc_.state.env.loading = false;
    finishPaint();
    return;
  }
  std::vector<MonitorWork*> monitors = view_.monitors();
  MonitorWork& primary = *monitors.front();
  // The wallpaper copy: the primary monitor's picture as prepared, before
  // tiling and centring.
  if (isSet(s.setWallpaper) && kind_ != SessionKind::Module && primary.working.contents() == 1) {
    wallpaperX_ = primary.entry.originX;
    wallpaperY_ = primary.entry.originY;
    wallpaperTiled_ = primary.entry.tiled;
    wallpaperBuf_.set(primary.working.picture());
    wallpaperPending_ = true;
  }
  RepeatMark("change");
  // Each monitor plans its own effect and placement on its own size; one
  // sound plays for the change, the first that a new picture brings. The
  // plan takes the prepared picture's buffer over rather than copying it.
  std::string sound;
  for (MonitorWork* m : monitors) {
    if (m->working.contents() != 1) continue;
    m->plan = PlanPaint(std::move(m->working.picture()), m->entry, svc_.state.queue.header, s, narrow16(m->width),
                        narrow16(m->height), random_, seed_++, svc_.state.env.screenColorDepth);
    if (sound.empty()) sound = m->plan.sound;
  }
  if (!work_.saverWindowLoaded || checkingPassword_) {
    clearPrepared();
    painting_ = false;
    return;
  }
  if (!sound.empty() && svc_.sound) svc_.sound->PlayImageSound(sound);
  if (work_.stopRequested) {
    painting_ = false;
    return;
  }
  work_.repaintHeld = false;
  // The wallpaper's file waits until the picture is on the screen: writing
  // a screen-sized bitmap would hold back the transition's first frame.
  view_.startTransitions();
}

void Session::writeWallpaperFile() {
  if (!isSet(svc_.state.settings.setWallpaper) || !svc_.wallpaper || wallpaperBuf_.contents() != 1) return;
  const imaging::Image& w = wallpaperBuf_.picture();
  platform::PixelView picture{reinterpret_cast<const std::uint32_t*>(w.pixels.data()), w.width, w.height, w.width};
  svc_.wallpaper->WriteWallpaperFile(&picture, wallpaperX_, wallpaperY_, wallpaperTiled_);
  wallpaperBuf_.clear();
}

void Session::transitionsBrokenOff() {
  // The session ends: the pictures were finished at once (a refused
  // password then goes on from whole pictures, not half-drawn frames) and
  // the close goes on.
  painting_ = false;
  clearPrepared();
  if (work_.saverWindowLoaded) view_.requestClose();
}

void Session::transitionsDone() { finishPaint(); }

void Session::finishPaint() {
  RepeatMark("change-done");
  writeWallpaperFile();
  startChangeTimer();
  view_.refresh();
  // The kept images hold what is shown now: the plans' pictures and the
  // resampling scratch are of no further use, and every one of them may be
  // as large as a monitor.
  view_.dropTransitions();
  for (MonitorWork* m : view_.monitors()) m->plan = PaintPlan();
  clearPrepared();
  scratch_.clear();
  platform::ReturnFreeMemory();
  painting_ = false;
  if (relayoutPending_) monitorsChanged();
  if (pendingStep_ && !unloaded_) {
    // A slideshow key that came while this change was under way.
    ChangeStep step = *pendingStep_;
    pendingStep_.reset();
    view_.later([this, step] { stepNow(step); });
  }
}

void Session::stepNow(ChangeStep step) {
  if (unloaded_ || !work_.saverWindowLoaded || work_.stopRequested) return;
  if (painting_ && !changeUnderway_) {
    // The transitions under way end at once; the key's pictures follow.
    view_.finishTransitionsAtOnce();
    finishPaint();
  }
  if (changeUnderway_ || choosing_ || painting_ || work_.callbackDepth > 0) {
    pendingStep_ = step;  // taken up when the change under way ends
    return;
  }
  if (!changeNow(step)) startChangeTimer();
}

}  // namespace lumadex::saver
