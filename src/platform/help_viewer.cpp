// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/help_viewer.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace lumadex::platform {

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

HelpViewer::HelpViewer(std::string folder) : folder_(std::move(folder)) {
  setObjectName("helpViewer");
  setWindowTitle("Lumadex32 Help");
  resize(760, 520);
  topics_ = ParseHelpIndex(ReadAll(folder_ + "/" + kHelpIndexFile));

  tabs_ = new QTabWidget;
  tabs_->setObjectName("helpTabs");
  contents_ = new QListWidget;
  contents_->setObjectName("helpContents");
  for (const HelpTopic& t : topics_) contents_->addItem(QString::fromStdString(t.title));
  tabs_->addTab(contents_, "Contents");

  auto* indexPane = new QWidget;
  auto* indexLayout = new QVBoxLayout(indexPane);
  indexFilter_ = new QLineEdit;
  indexFilter_->setObjectName("helpIndexFilter");
  indexFilter_->setPlaceholderText("Type a word to look for");
  index_ = new QListWidget;
  index_->setObjectName("helpIndex");
  indexLayout->addWidget(indexFilter_);
  indexLayout->addWidget(index_);
  tabs_->addTab(indexPane, "Index");
  fillIndex({});

  page_ = new QTextBrowser;
  page_->setObjectName("helpPage");
  page_->setSearchPaths({QString::fromStdString(folder_)});
  page_->setOpenLinks(true);

  auto* split = new QSplitter;
  split->addWidget(tabs_);
  split->addWidget(page_);
  split->setStretchFactor(1, 3);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(split);

  connect(contents_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && row < static_cast<int>(topics_.size())) open(topics_[static_cast<size_t>(row)]);
  });
  connect(indexFilter_, &QLineEdit::textChanged, this, &HelpViewer::fillIndex);
  connect(index_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    const int row = item->data(Qt::UserRole).toInt();
    if (row >= 0 && row < static_cast<int>(topics_.size())) open(topics_[static_cast<size_t>(row)]);
  });
  connect(index_, &QListWidget::itemClicked, index_, &QListWidget::itemActivated);

  if (topics_.empty())
    page_->setHtml("<p>The help pages are not installed. They belong in <code>" +
                   QString::fromStdString(folder_).toHtmlEscaped() + "</code>.</p>");
  else
    open(topics_.front());
}

void HelpViewer::fillIndex(const QString& filter) {
  // Every keyword once, sorted, each leading to its topic.
  std::multimap<QString, int> entries;
  for (size_t i = 0; i < topics_.size(); ++i) {
    entries.emplace(QString::fromStdString(topics_[i].title), static_cast<int>(i));
    for (const std::string& k : topics_[i].keywords) entries.emplace(QString::fromStdString(k), static_cast<int>(i));
  }
  index_->clear();
  for (const auto& [word, row] : entries) {
    if (!filter.isEmpty() && !word.contains(filter, Qt::CaseInsensitive)) continue;
    auto* item = new QListWidgetItem(word);
    item->setData(Qt::UserRole, row);
    index_->addItem(item);
  }
}

void HelpViewer::open(const HelpTopic& t) {
  page_->setSource(QUrl::fromLocalFile(QString::fromStdString(folder_ + "/" + t.file)));
  shownTitle_ = t.title;
}

void HelpViewer::present() {
  // A dialog shown modally blocks every window but its own: the viewer
  // opened from it becomes one of its windows, kept above it and taking
  // clicks and keys while it is open.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != this && !isAncestorOf(modal) && owner_ != modal) attachTo(modal);
  show();
  raise();
  activateWindow();
}

void HelpViewer::showTopics(bool contentsTab) {
  if (contentsTab) tabs_->setCurrentIndex(0);
  present();
}

bool HelpViewer::showContext(int context) {
  const auto t = TopicForContext(topics_, context);
  if (!t) {
    showTopics(true);
    return false;
  }
  open(*t);
  present();
  return true;
}

void HelpViewer::quit() { close(); }

void HelpViewer::attachTo(QWidget* owner) {
  const bool shown = isVisible();
  const QPoint at = pos();
  if (owner_) owner_->removeEventFilter(this);
  owner_ = owner;
  setParent(owner, Qt::Window);
  if (owner) owner->installEventFilter(this);
  if (shown) {
    move(at);
    show();
  }
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* e) {
  // The dialog closes: the viewer stands alone again rather than going with
  // it, and stays open where it is.
  if (watched == owner_ && e->type() == QEvent::Hide) attachTo(nullptr);
  return QWidget::eventFilter(watched, e);
}

}  // namespace lumadex::platform
