// Message boxes on a real X display (Xvfb): captions, title, icon, default button, the
// Yes/No box that Esc and a close request cannot take away, and a screenshot.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <tuple>

#include "platform/backends.h"
#include "platform/message_box.h"
#include "support/build_paths.h"
#include "support/screenshot.h"

namespace {

using platform::MbButtons;
using platform::MbIcon;
using platform::MbResult;
using platform::MessageBoxSpec;

// Shows the box and, once it is up, lets act look at it and answer it.
MbResult run_box(const MessageBoxSpec& request, const std::function<void(QMessageBox*)>& act) {
    // The name given here is the one the title test expects to see when the spec's title is empty.
    auto mb = platform::make_qt_message_box("OrvaneLedgrin");
    bool acted = false;
    // The timer must already be running before show is called, because the test answers the box
    // from these ticks while show has not yet returned, and it checks afterwards that act really
    // ran.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // activeModalWidget is null, or some other widget, until the box is up; qobject_cast turns
        // anything that is not a QMessageBox into null, so early ticks simply return.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || acted) return;
        acted = true;
        // Stopping before act matters because act spins the event loop itself (qWaitFor, qWait,
        // animated clicks), and more ticks would keep arriving during it; the acted flag also
        // drops a tick that was already queued.
        poll.stop();
        act(box);
    });
    poll.start();
    const MbResult r = mb->show(request);
    EXPECT_TRUE(acted);
    return r;
}

// Sorted so that the comparison does not depend on the order in which the style lays the buttons
// out.
QStringList captions(QMessageBox* box) {
    QStringList out;
    for (QAbstractButton* b : box->buttons()) out << b->text();
    out.sort();
    return out;
}

// Matches the caption exactly and returns the first hit; with no match it records a non-fatal
// failure and returns null.
QAbstractButton* button(QMessageBox* box, const QString& caption) {
    for (QAbstractButton* b : box->buttons())
        if (b->text() == caption) return b;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

struct Case {
    const char* name;
    MbButtons buttons;
    MbResult default_button;
    QStringList captions;  // sorted
    const char* default_caption;
    // What show must return after Return is pressed with the focus left where the box put it.
    MbResult on_enter;
};

TEST(QtMessageBox, CaptionsAndDefaultButtonAndEnterChoosesTheDefault) {
    // Each two-button box is tried with either button as the default, so a box that always made
    // the same button the default fails one of the cases.
    const Case cases[] = {
        {"ok", MbButtons::Ok, MbResult::Ok, {"OK"}, "OK", MbResult::Ok},
        {"ok-cancel, ok default", MbButtons::OkCancel, MbResult::Ok, {"OK", "キャンセル"}, "OK", MbResult::Ok},
        {"ok-cancel, cancel default", MbButtons::OkCancel, MbResult::Cancel, {"OK", "キャンセル"}, "キャンセル",
         MbResult::Cancel},
        {"yes-no, no default", MbButtons::YesNo, MbResult::No, {"いいえ", "はい"}, "いいえ", MbResult::No},
        {"yes-no, yes default", MbButtons::YesNo, MbResult::Yes, {"いいえ", "はい"}, "はい", MbResult::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxSpec request;
        request.text = "一行目\r\n二行目";
        request.buttons = c.buttons;
        request.default_button = c.default_button;
        const MbResult r = run_box(request, [&](QMessageBox* box) {
            // Sorted again although the table keeps its captions sorted, so a table entry out of
            // order cannot fail the check by itself.
            QStringList expected = c.captions;
            expected.sort();
            EXPECT_EQ(captions(box), expected);
            ASSERT_NE(box->defaultButton(), nullptr);
            EXPECT_EQ(box->defaultButton()->text(), QString::fromUtf8(c.default_caption));
            // Return goes to the box and not to a button, so the result shows which button the box
            // focused and made the default.
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(r, c.on_enter);
    }
}

TEST(QtMessageBox, EnterClicksTheFocusedButtonNotTheDefault) {
    for (auto [buttons, focused, expected] : {std::tuple{MbButtons::YesNo, "はい", MbResult::Yes},
                                              std::tuple{MbButtons::OkCancel, "キャンセル", MbResult::Cancel}}) {
        MessageBoxSpec request;
        request.text = "x";
        request.buttons = buttons;
        // The default is always the other button of the pair (No for Yes/No, OK for OK/Cancel), so
        // a result equal to the focused button's shows that Return followed the focus rather than
        // the default.
        request.default_button = buttons == MbButtons::YesNo ? MbResult::No : MbResult::Ok;
        // focused is captured by a named copy because C++17 does not allow a lambda to capture a
        // structured binding.
        const MbResult r = run_box(request, [&, focused = focused](QMessageBox* box) {
            QAbstractButton* b = button(box, QString::fromUtf8(focused));
            ASSERT_NE(b, nullptr);
            b->setFocus();
            QTest::keyClick(b, Qt::Key_Return);
        });
        EXPECT_EQ(r, expected) << focused;
    }
}

TEST(QtMessageBox, TextTitleAndIconAsGiven) {
    struct TCase {
        std::string title;
        MbIcon icon;
        QString shown_title;
        QMessageBox::Icon shown_icon;
    };
    for (const TCase& c : {TCase{"送信失敗", MbIcon::Warning, "送信失敗", QMessageBox::Warning},
                           TCase{"", MbIcon::None, "OrvaneLedgrin", QMessageBox::NoIcon}}) {
        MessageBoxSpec request;
        request.title = c.title;
        request.icon = c.icon;
        // CR LF pairs are line breaks; the markup-looking text stays text.
        request.text = "まだ試験結果が印刷されていませんが\r\n終了してよろしいですか。\r\n\r\n<b>終了</b>";
        run_box(request, [&](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), c.shown_title);
            EXPECT_EQ(box->icon(), c.shown_icon);
            // Each CR LF pair becomes one LF, so the empty line before the tagged text stays as
            // two LFs in a row.
            EXPECT_EQ(box->text(), QStringLiteral("まだ試験結果が印刷されていませんが\n終了してよろしいですか。\n\n<b>終了</b>"));
            // Qt's AutoText default would render the <b> tags as bold; PlainText shows them as
            // written.
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            button(box, "OK")->click();
        });
    }
}

TEST(QtMessageBox, SystemModalBoxStaysOnTopOfEveryWindow) {
    for (bool system_modal : {true, false}) {
        MessageBoxSpec request;
        request.text = "x";
        request.system_modal = system_modal;
        run_box(request, [&](QMessageBox* box) {
            // Both settings give an application-modal box; system_modal only adds the stay-on-top
            // hint.
            EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), system_modal);
            button(box, "OK")->click();
        });
    }
}

TEST(QtMessageBox, EscAndCloseDoNotDismissAYesNoBox) {
    MessageBoxSpec request;
    request.text = "試験結果を印刷します。\r\n\r\nよろしいですか";
    request.buttons = MbButtons::YesNo;
    request.default_button = MbResult::No;
    const MbResult r = run_box(request, [](QMessageBox* box) {
        // An answer ends the box: a button's click, at once or at the end of its animated
        // press (a button a key clicks is released 100 ms after it), or a rejection.
        bool ended = false;
        // Connected before Esc is pressed, so that a finished signal sent later by an animated
        // click is still caught.
        const auto connection = QObject::connect(box, &QDialog::finished, [&] { ended = true; });
        // Either sign counts as an answer: finished from the dialog ending, or the box hidden
        // without it.
        const auto answered = [&] { return ended || !box->isVisible(); };
        QTest::keyClick(box, Qt::Key_Escape);
        // A button held down after Esc would be in the middle of a press and could still click
        // when it is released.
        for (QAbstractButton* b : box->buttons()) EXPECT_FALSE(b->isDown()) << b->text().toStdString();
        // Long beyond an animated click, so that an answer that comes late shows.
        EXPECT_FALSE(QTest::qWaitFor(answered, 500)) << "Esc answered the box";
        // close() returns false when the close event was ignored, which means the box refused the
        // request.
        EXPECT_FALSE(box->close());
        EXPECT_FALSE(QTest::qWaitFor(answered, 500)) << "the close request answered the box";
        // Disconnected so that the finished signal from the real answer, or any later one, cannot
        // reach a lambda whose ended has gone out of scope.
        QObject::disconnect(connection);
        // Answering Yes, which is not the default, shows that the result came from this click and
        // not from a fallback to the default.
        button(box, "はい")->click();
    });
    EXPECT_EQ(r, MbResult::Yes);
}

TEST(QtMessageBox, EscAnswersOkAndCancelBoxesAsCancelAndOk) {
    // OK is the default in both cases, yet Esc gives Cancel when a Cancel button exists and OK
    // when OK stands alone, so Esc takes the escape button and not the default.
    for (auto [buttons, expected] : {std::pair{MbButtons::OkCancel, MbResult::Cancel}, std::pair{MbButtons::Ok, MbResult::Ok}}) {
        MessageBoxSpec request;
        request.text = "本当に送信を中止してよろしいですか？";
        request.buttons = buttons;
        request.default_button = MbResult::Ok;
        const MbResult r = run_box(request, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
        EXPECT_EQ(r, expected);
    }
}

TEST(QtMessageBox, ScreenshotOfAJapaneseBox) {
    // The substitution makes the requested family resolve to the installed one, and the label
    // check below expects exactly that family.
    QFont::insertSubstitution(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"));
    // Saved so that it can be restored at the end; otherwise the setFont below would carry over
    // into later tests in the same process.
    const QFont old = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("ＭＳ Ｐゴシック"), 10));
    MessageBoxSpec request;
    request.title = "送信リトライ";
    request.text =
        "ネットワークを確認し、OKボタンを押してください。\r\nもう一度送信します。\r\n"
        "何度リトライしてもだめな場合はVarnelセンターにお問い合わせください。\r\n"
        "キャンセルをクリックすると送信を中止します。";
    request.buttons = MbButtons::OkCancel;
    request.system_modal = true;
    run_box(request, [](QMessageBox* box) {
        // Gives the box time to be mapped and painted before the label is checked and the
        // screenshot is taken.
        QTest::qWait(200);
        // qt_msgbox_label is the object name QMessageBox gives to its text label.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        // QFontInfo reports the family that was actually matched and not the one requested, so
        // this proves the substitution took effect.
        EXPECT_EQ(QFontInfo(label->font()).family(), QStringLiteral("IPAPGothic"));
        EXPECT_TRUE(fakes::save_screenshot("msgbox.png", box));
        button(box, "OK")->click();
    });
    QApplication::setFont(old);
}

}  // namespace
