// The program-built windows: About, the text editor with Update and Save, and the status
// line they share with the progress window.
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "gui/popup_windows.h"
#include "gui_test_support.h"
#include "platform/utf.h"

namespace rw {

// Opens the windows the program builds in code and checks what they show and what their buttons do
// to the text in the workspace and to the file on disk. A text goes from file to workspace by
// readText, into the editor by ShowText, and back by Update or Save; Save also asks whether to
// write the file. TestWindow records that question and replies with its answer field.
class PopupsTest : public QObject {
  Q_OBJECT

 private:
  // Puts the text into the window's own home, which is removed with the test. The file is closed
  // when f goes out of scope, so readText finds the whole content.
  static QString writeText(test::TestWindow& w, const QByteArray& content) {
    const QString path = w.home->path() + "/poem.txt";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
  }

 private slots:
  void aboutWindowShowsTheVersion() {
    test::TestWindow w;
    w->ShowAboutUs();
    AboutWindow* about = w->aboutWindow();
    QVERIFY(about);
    QCOMPARE(about->size(), QSize(400, 96));
    QCOMPARE(about->windowTitle(), QString("About Runeweave Pro"));
    QCOMPARE(about->firstLabel()->text(), QString("Runeweave Pro v5.0 build 74"));
    QVERIFY(!about->secondLabel()->text().isEmpty());
    QCOMPARE(makeAboutPicture().size(), QSize(400, 96));
    // The click has to close the window without deleting it at once, as about is still read
    // afterwards.
    QTest::mouseClick(about, Qt::LeftButton);
    QVERIFY(!about->isVisible());
  }

  void editorUpdateTakesTheTextOverWithoutSaving() {
    test::TestWindow w;
    const QString path = writeText(w, "first line\nsecond\n");
    QVERIFY(w->readText(path));
    w->ShowText();
    TextEditorWindow* editor = w->textEditor();
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), QString("Source text"));
    QCOMPARE(editor->editor()->toPlainText(), QString("first line\nsecond"));
    QCOMPARE(editor->statusLabel()->text(), QString("Number of lines: 1\nNumber of characters: 16"));
    QCOMPARE(editor->saveButton()->text(), QString("Save"));
    QCOMPARE(editor->updateButton()->text(), QString("Update"));

    editor->editor()->setPlainText("changed\nagain");
    editor->updateButton()->click();
    Workspace& ws = w->workspace();
    QVERIFY(ws.TextEdited);
    QCOMPARE(ws.TextLines.size(), std::size_t(2));
    QCOMPARE(toUtf8(ws.TextLines[0]), std::string("changed"));
    // Line breaks are not counted: 7 for changed and 5 for again make 12.
    QCOMPARE(ws.TextCharCount, 12LL);
    QCOMPARE(w->readoutLabel("NrCharLbl")->text(), QString("Nr. of characters: 12"));
    QVERIFY(!editor->isVisible());
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QCOMPARE(f.readAll(), QByteArray("first line\nsecond\n"));  // the file is untouched
  }

  void editorSaveAsksAndWritesOnYes() {
    test::TestWindow w;
    const QString path = writeText(w, "old\n");
    QVERIFY(w->readText(path));

    // The handler reads answer when the question comes, so it is set before the click on Save. On
    // No the text still reaches the workspace, but not the file.
    w.answer = false;
    w->ShowText();
    w->textEditor()->editor()->setPlainText("kept in memory");
    w->textEditor()->saveButton()->click();
    QCOMPARE(w.questions.size(), 1);
    QVERIFY(w.questions.first().contains('\n'));
    QVERIFY(!w->workspace().TextEdited);
    QCOMPARE(toUtf8(w->workspace().TextLines[0]), std::string("kept in memory"));
    {
      // The inner scope closes this handle before the second save writes to the same file.
      QFile f(path);
      f.open(QIODevice::ReadOnly);
      QCOMPARE(f.readAll(), QByteArray("old\n"));
    }

    w.answer = true;
    w->ShowText();
    w->textEditor()->editor()->setPlainText("new one\nline two");
    w->textEditor()->saveButton()->click();
    QCOMPARE(w.questions.size(), 2);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    // Each line ends in CR LF, the last one included, although the editor's text has no break at
    // its end.
    QCOMPARE(f.readAll(), QByteArray("new one\r\nline two\r\n"));
    QVERIFY(!w->textEditor()->isVisible());
  }

  void statusLineGoesToTheLatestWindow() {
    test::TestWindow w;
    w->ShowText();
    w->SetProgressStatus("to the editor");
    QCOMPARE(w->textEditor()->statusLabel()->text(), QString("to the editor"));
    QSignalSpy finished(w.window.get(), &MainWindow::runFinished);
    // Starting the run makes the progress window the latest one, so it takes the status line over
    // from the editor.
    QVERIFY(w->startEngine(Engine::TextMosaic));
    w->SetProgressStatus("to the progress window");
    QCOMPARE(w->progressWindow()->statusLabel()->text(), QString("to the progress window"));
    QVERIFY(finished.wait(60000));
  }
};

}  // namespace rw

QTEST_MAIN(rw::PopupsTest)
#include "popups_test.moc"
