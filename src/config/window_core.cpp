// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/window_core.h"

namespace lumadex::config {

ConfigWindowCore::ConfigWindowCore(ConfigContext& ctx, ConfigView& view) : ctx_(ctx), view_(view) {}

void ConfigWindowCore::loadPropertyPage() {
  const std::string text = settings::ReadOwnSetting(ctx_.registry, ctx_.env, "SCPropertyPage", "0");
  // Text that gives no Int16, or a page outside 0 to kPageCount - 1, falls back to kEntryPage.
  const std::optional<Int16> page = toInt16(leadingNumber(text));
  state_.propertyPage = (page && *page >= 0 && *page < kPageCount) ? *page : static_cast<Int16>(kEntryPage);
}

bool ConfigWindowCore::companionHolds() {
  return CompanionUsesQueue(ctx_.windowTitled, ctx_.registry, ctx_.env.appName, ctx_.env.queueFilePath);
}

void ConfigWindowCore::paint() {
  // Loading, or pages already drawn, makes a paint do nothing. tabClicked clears pagesDrawn so
  // that the next paint draws the new page.
  if (ctx_.env.loading || state_.pagesDrawn) return;
  state_.pagesDrawn = true;
  view_.showPage(state_.propertyPage);
  view_.showCompanionState(companionHolds());
  state_.selectionKind = kNothingSelected;
  view_.refreshPropertiesPanel();
  // The strip raises the selected caption as it draws, so it is drawn once
  // per page change; the pagesDrawn guard above sees to that.
  view_.drawTabStrip(state_.propertyPage);
  // paintCount stops at kInt16Max, so it never wraps back to 1 and firstPaint runs only once.
  if (state_.paintCount < kInt16Max) ++state_.paintCount;
  if (state_.paintCount == 1) view_.firstPaint();
  // listFilled keeps the list from being filled again on later visits to "Images".
  if (state_.propertyPage == kImagesPage && !ctx_.queue.listFilled) view_.fillQueueList();
}

void ConfigWindowCore::tabClicked(Int16 index) {
  // A click on the shown tab, or an index outside 0 to kPageCount - 1, changes nothing.
  if (index == state_.propertyPage || index < 0 || index >= kPageCount) return;
  state_.propertyPage = index;
  state_.pagesDrawn = false;
  view_.clearSelection();
  paint();
}

void ConfigWindowCore::companionTick() { view_.showCompanionState(companionHolds()); }

bool ConfigWindowCore::companionRefuses() {
  if (!companionHolds()) return false;
  view_.flashCompanionNote();
  return true;
}

bool ConfigWindowCore::closeRequested(bool changeUnderway) {
  // RetryLater starts the one-shot close timer, whose tick makes another close request. Refuse
  // simply cancels. An answer outside the enum falls through to false.
  switch (ConfigCloseRequest(ctx_.queue.listFilling, ctx_.work, changeUnderway, ctx_.closeTries)) {
    case CloseAnswer::Close:
      return true;
    case CloseAnswer::RetryLater:
      view_.startCloseTimer();
      return false;
    case CloseAnswer::Refuse:
      return false;
  }
  return false;
}

void ConfigWindowCore::tearDown() {
  // Companions close first; then image work is told to give up, and the page is saved so the next
  // load opens on it.
  view_.closeCompanions();
  ctx_.work.preparationAborted = true;
  settings::WriteOwnSetting(ctx_.registry, ctx_.env, "SCPropertyPage", plainNumber(state_.propertyPage));
}

}  // namespace lumadex::config
