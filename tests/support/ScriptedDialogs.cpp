/*
 * Answers a test's dialogs from a script. Once constructed, the object receives the program's
 * dialog calls; each becomes a recorded Prompt and, save for automatic OK boxes, takes the front
 * of one queue. All kinds share that queue, so answers must be queued in the order the dialogs
 * will appear.
 */
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace testing_support {

namespace {
ui::Dialogs* previous = nullptr;
}

ScriptedDialogs::ScriptedDialogs() {
  previous = &ui::dialogs();
  ui::setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs() {
  ui::setDialogs(nullptr);
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " scripted answer(s) were never asked for";
}

// The failure does not end the test: callers turn the invalid QVariant into Cancel, -1 or empty
// text and the code under test goes on.
QVariant ScriptedDialogs::next(const Prompt& p) {
  prompts_.push_back(p);
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected dialog \"" << p.title.toStdString() << "\": " << p.text.toStdString();
    return {};
  }
  QVariant a = answers_.front();
  answers_.pop_front();
  return a;
}

ui::Answer ScriptedDialogs::message(const QString& text, const QString& title, ui::Buttons buttons, ui::Icon icon) {
  // An automatic OK leaves the queue alone, so an answer queued for this box would go to the next
  // dialog.
  if (buttons == ui::Buttons::OK && autoOk_) {
    prompts_.push_back({Prompt::Message, text, title, buttons, icon, {}});
    return ui::Answer::OK;
  }
  const QVariant a = next({Prompt::Message, text, title, buttons, icon, {}});
  return a.isValid() ? static_cast<ui::Answer>(a.toInt()) : ui::Answer::Cancel;
}

int ScriptedDialogs::choose(const QString& text, const QString& title, const QStringList& buttons, ui::Icon icon) {
  const QVariant a = next({Prompt::Choice, text, title, ui::Buttons::OK, icon, buttons});
  // An invalid QVariant would convert to 0, which answerChoice(0) also gives.
  return a.isValid() ? a.toInt() : -1;
}

QString ScriptedDialogs::input(const QString& prompt, const QString& title, const QString& defaultText) {
  return next({Prompt::Input, prompt, title, ui::Buttons::OKCancel, ui::Icon::None, {defaultText}}).toString();
}

QString ScriptedDialogs::password(const QString& prompt, const QString& title) {
  return next({Prompt::Password, prompt, title, ui::Buttons::OKCancel, ui::Icon::None, {}}).toString();
}

QString ScriptedDialogs::openFile(const QString& title, const QString& filter, const QString& startFolder) {
  return next({Prompt::OpenFile, startFolder, title, ui::Buttons::OKCancel, ui::Icon::None, {filter}}).toString();
}

QString ScriptedDialogs::saveFile(const QString& title, const QString& filter, const QString& startFolder,
                                  const QString& fileName) {
  // The filter is choices[0], the proposed name choices[1].
  return next({Prompt::SaveFile, startFolder, title, ui::Buttons::OKCancel, ui::Icon::None, {filter, fileName}})
      .toString();
}

QString ScriptedDialogs::pickFolder(const QString& title, const QString& startFolder) {
  return next({Prompt::Folder, startFolder, title, ui::Buttons::OKCancel, ui::Icon::None, {}}).toString();
}

}  // namespace testing_support
