// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/ui/position_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "common/text.h"
#include "config/ui/small_dialogs.h"
#include "imaging/display_colors.h"
#include "imaging/errors.h"
#include "imaging/fitting.h"
#include "imaging/preparation.h"
#include "imaging/queue_fit.h"
#include "queue/file_errors.h"
#include "queue/paths.h"
#include "queue/record_io.h"

namespace lumadex::config::ui {

namespace {

// Opens a frameless, always-on-top window that the window manager bypasses. It shows one queue
// picture at the size the saver would fit it to, placed where the entry's stored origin puts it,
// and lets the user drag it and store the new corner in the queue file. OpenPositionDialog reads
// the entry, decodes and fits the picture, builds the window, hides the configuration window
// through the hooks and puts the instruction message beside the picture. The window marks the
// position dialog open for its lifetime and raises env.loading while set() writes. Closing by
// set(), Esc or otherwise releases the keyboard, closes the message and calls the closed hook.
constexpr Qt::WindowFlags kFloating = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                      Qt::Tool | Qt::X11BypassWindowManagerHint;

// The bounding rectangle of all screens in desktop coordinates, used to keep the message window on
// the desktop.
QRect Desktop() {
  QRect all;
  for (QScreen* s : QGuiApplication::screens()) all = all.united(s->geometry());
  return all;
}

}  // namespace

QPoint PositionWindow::DesktopOrigin() {
  QScreen* primary = QGuiApplication::primaryScreen();
  return primary ? primary->geometry().topLeft() : QPoint(0, 0);
}

PositionWindow::PositionWindow(DialogServices services, int slot, const QImage& fitted, PositionHooks hooks)
    : QWidget(nullptr, kFloating), s_(std::move(services)), slot_(slot), picture_(fitted), hooks_(std::move(hooks)) {
  setObjectName("Position");
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(picture_.size());
  // The flag is cleared both in closeEvent and in the destructor, so it drops even if the window
  // is deleted without a close event.
  s_.work.positionDialogOpen = true;
}

PositionWindow::~PositionWindow() {
  s_.work.positionDialogOpen = false;
  closeMessage();
}

ScreenPoint PositionWindow::corner() const {
  // Window position minus the primary screen's corner: with that screen at (1920, 0) and the
  // window at (2020, 50), this gives (100, 50).
  const QPoint p = pos() - DesktopOrigin();
  return {p.x(), p.y()};
}

void PositionWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), picture_);
}

void PositionWindow::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  activateWindow();
  setFocus();
  // The window manager gives no focus to a window it does not manage, so
  // the window takes the keyboard; once more when it is surely mapped.
  grabKeyboard();
  QTimer::singleShot(100, this, [this] { grabKeyboard(); });
}

void PositionWindow::closeMessage() {
  if (message_) message_->close();
}

void PositionWindow::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint at = e->position().toPoint();
  // The grab point is in window coordinates, so the same spot of the picture stays under the
  // pointer while dragging.
  grab_ = {at.x(), at.y()};
  dragging_ = true;
  grabKeyboard();
  closeMessage();
  s_.env.loading = false;
}

void PositionWindow::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_ || !(e->buttons() & Qt::LeftButton) || s_.env.loading) return;
  const QPoint pointer = e->globalPosition().toPoint();
  const ScreenPoint c = DraggedCorner({pointer.x(), pointer.y()}, grab_);
  move(QPoint(c.x, c.y));
}

void PositionWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) dragging_ = false;
}

void PositionWindow::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) set();
}

void PositionWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) set();
  else if (e->key() == Qt::Key_Escape) close();
}

void PositionWindow::set() {
  // Loading stays raised while the origin is written, so mouse moves and other handlers that check
  // it do nothing meanwhile.
  s_.env.loading = true;
  const StoredOrigin o = OriginForCorner(corner());
  queue::QueueEntry& current = s_.queue.entry;
  const std::string path = trimBlanks(current.path);
  current.originX = o.x;
  current.originY = o.y;
  // Only the origin changes, and only while the slot still holds this
  // picture, so another editor's change to the entry is kept.
  for (int i = 0; i < queue::kRecordTries; ++i)
    if (queue::EditEntry(s_.env.queueFilePath, slot_, [&](queue::QueueEntry& e) {
          // Returning false leaves the stored entry untouched when the slot now holds a different
          // path. The loop makes at most kRecordTries attempts and stops at the first that
          // EditEntry reports as done.
          if (trimBlanks(e.path) != path) return false;
          e.originX = o.x;
          e.originY = o.y;
          return true;
        }))
      break;
  s_.env.loading = false;
  close();
}

void PositionWindow::closeEvent(QCloseEvent* e) {
  releaseKeyboard();
  s_.work.positionDialogOpen = false;
  closeMessage();
  e->accept();
  if (hooks_.closed) hooks_.closed();
}

PositionWindow* OpenPositionDialog(DialogServices s, int slot, PositionHooks hooks) {
  queue::QueueState& q = s.queue;
  // Refuses while another load runs or the queue file is busy, and shows nothing then.
  if (s.env.loading || q.fileBusy) return nullptr;
  if (!queue::ReadEntryRetry(q, s.env.queueFilePath, slot)) return nullptr;
  const std::string path = trimBlanks(q.entry.path);
  queue::SplitPath(path, q.pathParts);
  std::string extension = q.pathParts.extension;
  const int type = queue::ImageTypeOf(extension);
  if (type == 0) {
    s.boxes.message(path + imaging::kNotRecognizedSuffix);
    return nullptr;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  s.env.loading = true;
  imaging::Picbuf working, scratch;
  imaging::PrepareContext ctx{s.env, q, s.work, s.values, working, scratch, {}, {}, 0, 0, {}};
  int error = 0;
  // The icon loader's result is not kept here, so only a direct load can set error.
  if (type == imaging::kFormatIco) imaging::LoadIconImage(ctx, working, path);
  else error = imaging::LoadImageDirect(ctx, working, path, type);
  // A broken-off load is accepted when it still left exactly one picture. Any other error, or a
  // buffer without exactly one picture, is reported as a file error, with corrupt as the reason
  // when no code was given.
  if ((error != 0 && !imaging::IsBrokenOff(error)) || working.contents() != 1) {
    QApplication::restoreOverrideCursor();
    queue::ReportFileError(s.boxes, error != 0 ? error : imaging::ErrorNumber(imaging::ImageError::kCorrupt), path);
    s.env.loading = false;
    return nullptr;
  }
  imaging::Image picture = std::move(working.picture());
  if (imaging::NeedsDisplayReduction(s.env.screenColorDepth, picture.colorDepth))
    picture = imaging::ReduceToDisplayColors(picture, s.env.screenColorDepth).picture;
  imaging::FitEntry fe = imaging::FitEntryOf(q.entry);
  fe.width = narrow16(picture.width);
  fe.height = narrow16(picture.height);
  const imaging::FitResult fit =
      imaging::ComputeFitSize(fe, imaging::FitDefaultsOf(q.header), s.env.screenWidthPx, s.env.screenHeightPx);
  int width = picture.width, height = picture.height;
  if (fit.resize) {
    // Held to the decoder's pixel budget, as the saver holds it.
    const imaging::Size16 shown = imaging::WithinPixelBudget(fit.width, fit.height, ctx.limits.maxPixels);
    width = std::max<int>(1, shown.width);
    height = std::max<int>(1, shown.height);
  }
  QImage fitted = ToQImage(picture);
  if (fitted.width() != width || fitted.height() != height)
    fitted = fitted.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

  auto* w = new PositionWindow(s, slot, fitted, hooks);
  const ScreenPoint place = PositionWindowPlace(q.entry.originX, q.entry.originY, width, height,
                                                s.env.screenWidthPx, s.env.screenHeightPx);
  // PositionWindowPlace gives the corner relative to the saver's screen; adding the primary
  // screen's corner turns it into desktop coordinates.
  w->move(PositionWindow::DesktopOrigin() + QPoint(place.x, place.y));
  if (hooks.hideConfig) hooks.hideConfig();
  s.env.loading = false;
  w->show();
  QApplication::restoreOverrideCursor();

  // The instructions in the message window with its OK button. It stands
  // beside the picture rather than over it (on its right where the desktop
  // has room, else on its left, else over its top-left corner), so that
  // the picture stays in sight and can be grabbed anywhere; it takes no
  // keys, which stay with the picture (Enter, Esc).
  auto* message = new MessageWindow(nullptr);
  message->setAttribute(Qt::WA_DeleteOnClose);
  message->setAttribute(Qt::WA_ShowWithoutActivating);
  message->showText(kPositionInstructions, w);
  const QRect desk = Desktop();
  const QRect pic = w->geometry();
  // For a desktop spanning x 0–1919, a message 300 wide and a picture spanning x 200–699, the
  // message goes at x 707. If the picture spans 1500–1899, the message goes left at 1192. If the
  // picture spans 100–1899, the left place would be -208, so the message sits at the picture's
  // top-left.
  QPoint at(pic.right() + 8, std::max(desk.top(), pic.top()));
  if (at.x() + message->width() > desk.right()) at.setX(pic.left() - 8 - message->width());
  if (at.x() < desk.left()) at = QPoint(std::max(desk.left(), pic.left()), std::max(desk.top(), pic.top()));
  message->move(at);
  w->setMessage(message);
  return w;
}

}  // namespace lumadex::config::ui
