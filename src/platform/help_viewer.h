// Lumadex32 - a picture screen saver
// SPDX-License-Identifier: GPL-3.0-or-later
//
// The help viewer: a window with a contents tab, an index tab and the topic
// pages, read from the help folder installed with the support files.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QPointer>
#include <QTabWidget>
#include <QTextBrowser>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/help_index.h"

namespace lumadex::platform {

class HelpViewer : public QWidget {
  Q_OBJECT
 public:
  // `folder` holds topics.lst and the pages.
  explicit HelpViewer(std::string folder);

  // Opens the help topics: on the contents tab when `contentsTab`, else on
  // the tab last used.
  void showTopics(bool contentsTab);
  // Opens the topic of a context number; false (and the contents shown)
  // when there is no such topic.
  bool showContext(int context);
  // Closes the viewer.
  void quit();

  const std::vector<HelpTopic>& topics() const { return topics_; }
  QTabWidget* tabs() const { return tabs_; }
  QTextBrowser* page() const { return page_; }
  QPushButton* backButton() const { return back_; }
  QPushButton* forwardButton() const { return forward_; }
  // The title of the topic shown, or empty.
  const std::string& shownTitle() const { return shownTitle_; }
  // The modal dialog the viewer was opened from while that is open, else null.
  QWidget* owner() const { return owner_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void open(const HelpTopic& t);
  // The page shown changed (a topic, a link, Back or Forward): the title
  // and the contents follow it.
  void pageShown(const QUrl& url);
  void fillIndex(const QString& filter);
  void present();
  void attachTo(QWidget* owner);

  std::string folder_;
  std::vector<HelpTopic> topics_;
  QTabWidget* tabs_;
  QListWidget* contents_;
  QLineEdit* indexFilter_;
  QListWidget* index_;
  QTextBrowser* page_;
  QPushButton* back_;
  QPushButton* forward_;
  std::string shownTitle_;
  QPointer<QWidget> owner_;
};

// The viewer made on first use, so that a window whose help is never opened
// pays nothing for it at start-up.
class HelpHolder {
 public:
  explicit HelpHolder(std::string folder) : folder_(std::move(folder)) {}
  HelpViewer& viewer() {
    if (!viewer_) viewer_ = std::make_unique<HelpViewer>(folder_);
    return *viewer_;
  }
  // The viewer if it has been made, else null.
  HelpViewer* existing() const { return viewer_.get(); }

 private:
  std::string folder_;
  std::unique_ptr<HelpViewer> viewer_;
};

}  // namespace lumadex::platform
