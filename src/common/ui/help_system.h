// The help system of the program: opens the help file LumoRask.HLP at a
// context number, a keyword, the index or the help on using help, in one
// help window that stays open beside the program until it is closed or
// the program says it no longer needs the file.
//
// The file is read when first needed and again after `quit`. A missing or
// damaged file, or a topic the file lacks, is shown as a message in the
// help window; it never ends the program.
#pragma once

#include <QString>
#include <memory>
#include <string>

class HelpWindow;

class HelpSystem {
 public:
  static HelpSystem& instance();

  // The help file to use; default helpFileName().
  void setFileName(const std::string& path);
  void showContext(long context);
  // `keyword` is Windows-1252.
  void showKeyword(const std::string& keyword);
  void showIndex();
  void showHelpOnHelp();
  // The program no longer needs the file: the window closes and the file
  // is forgotten.
  void quit();

  // What the window shows: the topic's name, "" when none.
  std::string shownTopic() const;
  HelpWindow* window() const;

 private:
  HelpSystem();
  ~HelpSystem();
  bool ensureLoaded();
  void showTopicNamed(const std::string& name);
  void showProblem(const QString& text);

  struct State;
  std::unique_ptr<State> state_;

  friend class HelpWindow;
};

inline HelpSystem& helpSystem() { return HelpSystem::instance(); }
