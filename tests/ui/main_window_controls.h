#pragma once

// The main window's controls, found by their designer names.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "widgets.h"

namespace zarnik::test::form1 {

inline QWidget* Window() { return TopLevel("Form1"); }
inline QLineEdit* Text1() { return Control<QLineEdit>("Form1", "Text1"); }
inline QLabel* Label1() { return Control<QLabel>("Form1", "Label1"); }
inline QPushButton* Command1() { return Control<QPushButton>("Form1", "Command1"); }
inline QPushButton* Command2() { return Control<QPushButton>("Form1", "Command2"); }
inline QPushButton* Command3() { return Control<QPushButton>("Form1", "Command3"); }
inline QLabel* Image1() { return Control<QLabel>("Form1", "Image1"); }

// Presses Upgrade and waits until the window shows what came of it.
inline void PressUpgrade() {
  QTest::mouseClick(Command1(), Qt::LeftButton);
  LetWorkAsideEnd();
}

}  // namespace zarnik::test::form1
