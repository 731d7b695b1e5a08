// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/help_viewer.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace lumadex::platform {

namespace {

// Builds the help window: topics from topics.lst, a contents list with one row per topic in table
// order, an index list built by fillIndex, and a browser page with Back and Forward. A missing or
// unreadable file reads as empty here, which leaves no topics. Each way of choosing a topic ends
// in open, which sets the page's source. The browser's sourceChanged then runs pageShown, which
// keeps shownTitle_ and the contents row in step with the page. Contents rows and the rows kept in
// index items are both positions in topics_, so that vector must keep its order once built.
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
  tabs_->setAccessibleName("Contents and index");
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
  page_->setAccessibleName("Help topic");
  // Relative links and images inside a page are looked up in the help folder.
  page_->setSearchPaths({QString::fromStdString(folder_)});
  page_->setOpenLinks(true);
  contents_->setAccessibleName("Contents");
  index_->setAccessibleName("Index");
  indexFilter_->setAccessibleName("Look for a word in the index");

  // Back and Forward above the page, as in a browser.
  back_ = new QPushButton("&Back");
  back_->setObjectName("helpBack");
  back_->setEnabled(false);
  forward_ = new QPushButton("&Forward");
  forward_->setObjectName("helpForward");
  forward_->setEnabled(false);
  auto* pagePane = new QWidget;
  auto* pageLayout = new QVBoxLayout(pagePane);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back_);
  buttons->addWidget(forward_);
  buttons->addStretch();
  pageLayout->addLayout(buttons);
  pageLayout->addWidget(page_);
  connect(back_, &QPushButton::clicked, page_, &QTextBrowser::backward);
  connect(forward_, &QPushButton::clicked, page_, &QTextBrowser::forward);
  connect(page_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
  connect(page_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
  connect(page_, &QTextBrowser::sourceChanged, this, &HelpViewer::pageShown);

  auto* split = new QSplitter;
  split->addWidget(tabs_);
  split->addWidget(pagePane);
  split->setStretchFactor(1, 3);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(split);

  // Row -1 comes when the list has no current row and opens nothing.
  connect(contents_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0 && row < static_cast<int>(topics_.size())) open(topics_[static_cast<size_t>(row)]);
  });
  connect(indexFilter_, &QLineEdit::textChanged, this, &HelpViewer::fillIndex);
  connect(index_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    // The row stored by fillIndex: the first topic for a word item, the item's own topic for an
    // indented one.
    const int row = item->data(Qt::UserRole).toInt();
    if (row >= 0 && row < static_cast<int>(topics_.size())) open(topics_[static_cast<size_t>(row)]);
  });
  // A single click opens a topic just as Enter or a double click does.
  connect(index_, &QListWidget::itemClicked, index_, &QListWidget::itemActivated);

  if (topics_.empty())
    page_->setHtml("<p>The help pages are not installed. They belong in <code>" +
                   QString::fromStdString(folder_).toHtmlEscaped() + "</code>.</p>");
  else
    open(topics_.front());
}

void HelpViewer::fillIndex(const QString& filter) {
  // Every word once, whatever its letter case, in alphabetical order with
  // capitals and small letters together. A word of one topic leads to it; a
  // word of several leads to the first, and the others follow it indented,
  // each under its topic's title.
  struct Entry {
    QString word;
    std::vector<int> rows;
  };
  std::vector<Entry> entries;
  // Words are merged ignoring case, and the first spelling met is kept: the title "Pictures" of
  // topic 0 and the keyword "pictures" of topic 2 make one entry "Pictures" with rows {0, 2}. A
  // row is recorded once per word.
  auto add = [&entries](const QString& word, int row) {
    for (Entry& e : entries)
      if (e.word.compare(word, Qt::CaseInsensitive) == 0) {
        if (std::find(e.rows.begin(), e.rows.end(), row) == e.rows.end()) e.rows.push_back(row);
        return;
      }
    entries.push_back({word, {row}});
  };
  for (size_t i = 0; i < topics_.size(); ++i) {
    add(QString::fromStdString(topics_[i].title), static_cast<int>(i));
    for (const std::string& k : topics_[i].keywords) add(QString::fromStdString(k), static_cast<int>(i));
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    const int c = a.word.compare(b.word, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.word < b.word;
  });
  index_->clear();
  for (const Entry& e : entries) {
    // The filter matches anywhere in a word, ignoring case, and a word's indented topics appear
    // only with it.
    if (!filter.isEmpty() && !e.word.contains(filter, Qt::CaseInsensitive)) continue;
    auto* item = new QListWidgetItem(e.word);
    // Rows are added in table order, so the word opens its earliest topic: for rows {0, 2} the
    // word opens 0, followed by the titles of 0 and 2, indented.
    item->setData(Qt::UserRole, e.rows.front());
    index_->addItem(item);
    if (e.rows.size() < 2) continue;
    for (int row : e.rows) {
      auto* sub = new QListWidgetItem("    " + QString::fromStdString(topics_[static_cast<size_t>(row)].title));
      sub->setData(Qt::UserRole, row);
      index_->addItem(sub);
    }
  }
}

void HelpViewer::open(const HelpTopic& t) {
  // Goes through the browser's history, so Back can return here and sourceChanged follows.
  page_->setSource(QUrl::fromLocalFile(QString::fromStdString(folder_ + "/" + t.file)));
}

void HelpViewer::pageShown(const QUrl& url) {
  // Compared with the last part of the URL's path; a page not named in the table leaves the title
  // and the contents row as they were.
  const std::string file = url.fileName().toStdString();
  for (size_t i = 0; i < topics_.size(); ++i) {
    if (topics_[i].file != file) continue;
    shownTitle_ = topics_[i].title;
    // Marks the topic without opening it again.
    QSignalBlocker quiet(contents_);
    contents_->setCurrentRow(static_cast<int>(i));
    return;
  }
}

void HelpViewer::present() {
  // A dialog shown modally blocks every window but its own: the viewer
  // opened from it becomes one of its windows, kept above it and taking
  // clicks and keys while it is open.
  QWidget* modal = QApplication::activeModalWidget();
  // Attaches only to a modal dialog that is not the viewer or inside it and is not its owner
  // already.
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
  // An unknown context, or one of 0 or less, lands on the contents tab.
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
  // setParent hides a widget, so its visibility and place are kept and restored.
  const bool shown = isVisible();
  const QPoint at = pos();
  // Only the current owner's Hide should detach the viewer.
  if (owner_) owner_->removeEventFilter(this);
  owner_ = owner;
  // Qt::Window keeps it a separate window of its own while it belongs to the dialog.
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
  // The event goes on to the dialog as usual; nothing is consumed.
  return QWidget::eventFilter(watched, e);
}

}  // namespace lumadex::platform
