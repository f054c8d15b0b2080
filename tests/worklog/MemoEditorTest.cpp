/*
 * Drives TfrmCustomerMemoEdit the way a user does. Each test opens the dialog in one edit state
 * through Open or OpenToCarryOut, changes the memo box and clicks save or cancel. It then checks
 * the recorded messages, whether the dialog stayed visible, IsSelectOk, and the rows read back
 * with Scalar. The states cover a new memo, a correction, a supplement, and carrying out a plan,
 * which also marks a CRM_PlanMemo row. Several tests put a second dialog, a second connection or a
 * changed user and clock between opening and saving, to show a save from a stale view is refused
 * rather than overwriting newer data. The last two tests replace the message recorder with real
 * message boxes and drive the modal dialog from the keyboard.
 */
#include "worklog/frmCustomerMomoEidtUnit.h"

#include "worklog/CustomerMemoOperateUnit.h"

#include "data/AdoConnectionUnit.h"
#include "data/AdoQueryUnit.h"
#include "shell/core/GobalVariableAppUnit.h"
#include "shell/core/MessageService.h"
#include "shell/core/TextCodec.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/WidgetHelpers.h"
#include "tests/worklog/WorklogFixture.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

const QString Customer = QStringLiteral("202405001");
const QString CustomerName = QStringLiteral("北京华信科技有限公司");
// The workstation's date begins every memo the dialog writes.
const QString Prefix = QStringLiteral("2024-04-30 ");

class MemoEditorTest : public WorklogFixture {
protected:
    // A dialog set up and shown the way the workbench does it, not modal.
    std::unique_ptr<TfrmCustomerMemoEdit> Open(const QString& state, const QString& memo,
                                               const QString& autoId = QString()) {
        // The caller owns the dialog, which is destroyed when the test's pointer goes out of
        // scope.
        auto dialog = std::make_unique<TfrmCustomerMemoEdit>();
        dialog->EditState = state;
        dialog->SetCusFullName(CustomerName);
        dialog->SetCusCode(Customer);
        dialog->SetCusMemoAutoId(autoId);
        dialog->SetCusMemo(memo);
        // The plan state skips ShowEditValues here, matching OpenToCarryOut, which never calls it.
        if (state != QLatin1String("InsertAndFinishPlan"))
            dialog->ShowEditValues();
        dialog->show();
        // Lets the pending show events run so that focus and layout are in place before the tests
        // check hasFocus and sizes.
        QApplication::processEvents();
        return dialog;
    }
    // Inserts the whole text in one call at the end of the box, unlike TypeKeys in the length
    // test, which sends one key at a time.
    static void Type(TfrmCustomerMemoEdit& dialog, const QString& text) {
        dialog.redtCustomerMemo->moveCursor(QTextCursor::End);
        dialog.redtCustomerMemo->insertPlainText(text);
    }
    // Reads the column with no condition, so it is meaningful only while the table holds a single
    // memo, which every test that calls it keeps.
    QString Memo(const char* field) {
        return Scalar(QStringLiteral("select ") + QLatin1String(field) +
                      QStringLiteral(" from CRM_CustomerMemo"));
    }
    int MemoCount() {
        return Scalar(QStringLiteral("select count(*) from CRM_CustomerMemo")).toInt();
    }
    QString PlanField(const char* field, const QString& autoId) {
        return Scalar(QStringLiteral("select ") + QLatin1String(field) +
                      QStringLiteral(" from CRM_PlanMemo where AutoId = ") + autoId);
    }
    // Opens the dialog to carry out an open plan of liu's, as the workbench hands it over.
    std::unique_ptr<TfrmCustomerMemoEdit> OpenToCarryOut(const QString& plan,
                                                         const QString& finished) {
        // Unlike Open, this sets the memo id to the plan id and starts the text with the dialog's
        // own date prefix, followed by plan lines separated by CRs.
        auto dialog = std::make_unique<TfrmCustomerMemoEdit>();
        dialog->EditState = QStringLiteral("InsertAndFinishPlan");
        dialog->SetCusFullName(CustomerName);
        dialog->SetCusCode(Customer);
        dialog->SetCusMemoAutoId(plan);
        dialog->SetPlanMemoAutoId(plan);
        dialog->SetCusMemo(dialog->GetMemoDatePrefix() + QStringLiteral("\r") +
                           QStringLiteral("计划时间：2024-05-08 \r回访王总"));
        // This is the finished status as the plan list shows it. The dialog refuses a plan shown
        // as finished, and the stale-list test shows it also refuses one finished after the list
        // was read.
        dialog->SetPlanFinished(finished);
        dialog->show();
        QApplication::processEvents();
        return dialog;
    }
};

TEST_F(MemoEditorTest, EachStateOpensWithItsCaptionAndText) {
    struct Case {
        const char* state;
        QString caption;
    };
    // The three plain states share one caption; only the plan state has its own.
    for (const Case& c :
         {Case{"Insert", QStringLiteral("客户备注")}, Case{"Edit", QStringLiteral("客户备注")},
          Case{"EditCusMemoAdd", QStringLiteral("客户备注")}}) {
        // A correction opens with the stored memo; the other two states open with just the date
        // prefix to type after.
        const QString memo = c.state == QLatin1String("Edit")
                                 ? QStringLiteral("2024-05-01 拜访")
                                 : TfrmCustomerMemoEdit::GetMemoDatePrefix();
        auto dialog = Open(QLatin1String(c.state), memo);
        EXPECT_EQ(dialog->windowTitle(), c.caption) << c.state;
        EXPECT_EQ(dialog->redtCustomerMemo->toPlainText(), memo) << c.state;
        EXPECT_EQ(dialog->edtCustomerFullName->text(), CustomerName);
        EXPECT_FALSE(dialog->edtCustomerFullName->isEnabled());
        // The bottom panel stays hidden in these three states.
        EXPECT_FALSE(dialog->pnlMidCBottom->isVisible());
        EXPECT_EQ(dialog->size(), QSize(535, 314));
        EXPECT_EQ(dialog->redtCustomerMemo->size(), QSize(426, 208));
        // Focus starts in the memo box, so typing can begin at once.
        EXPECT_TRUE(dialog->redtCustomerMemo->hasFocus());
        EXPECT_TRUE(dialog->btnSave->isEnabled());
    }
    // Checked once outside the loop: the prefix is the workstation's date and a blank, the same as
    // Prefix.
    EXPECT_EQ(TfrmCustomerMemoEdit::GetMemoDatePrefix(), Prefix) << "the workstation's date";

    const QString plan = AddPlan(QStringLiteral("202405080001"), Customer, Today(),
                                 QStringLiteral("回访王总"), QStringLiteral("liu"));
    auto dialog = OpenToCarryOut(plan, QStringLiteral("未完成"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("计划执行"));
    // The CRs that OpenToCarryOut put in the text come back from the box as line feeds.
    EXPECT_EQ(dialog->redtCustomerMemo->toPlainText(),
              Prefix + QStringLiteral("\n计划时间：2024-05-08 \n回访王总"));
    EXPECT_EQ(dialog->edtCustomerFullName->text(), CustomerName);
    EXPECT_TRUE(dialog->redtCustomerMemo->hasFocus());
}

TEST_F(MemoEditorTest, ANewMemoOfTheBareDateIsRefusedAndTheDialogStays) {
    auto dialog = Open(QStringLiteral("Insert"), TfrmCustomerMemoEdit::GetMemoDatePrefix());
    // Nothing follows the prefix, so the subject is empty and the save is refused with that
    // message.
    dialog->btnSave->click();
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("客户主题数据不能为空!")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->btnSave->isEnabled());
    EXPECT_FALSE(dialog->IsSelectOk());
    EXPECT_EQ(MemoCount(), 0);

    // Writing something after the date makes it a memo.
    Type(*dialog, QStringLiteral("电话回访\n约下周见面  "));
    dialog->btnSave->click();
    // last() is used because the refused save above left its message in the recorder.
    EXPECT_EQ(recorder_.Texts().last(), QStringLiteral("保存成功"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->IsSelectOk());
    EXPECT_EQ(Memo("cCusMemo"), Prefix + QStringLiteral("电话回访\r\n约下周见面"));
    EXPECT_EQ(Memo("cCusMemoTitle"), QStringLiteral("电话回访\r\n约下周见面"));
    EXPECT_EQ(Memo("cCusCode"), Customer);
}

TEST_F(MemoEditorTest, AnEditReplacesAndASupplementAppends) {
    const QString id =
        AddMemo(Customer, QStringLiteral("2024-05-01 第一次拜访"), QStringLiteral("liu"), Day(-7));
    auto edit = Open(QStringLiteral("Edit"), QStringLiteral("2024-05-01 第一次拜访"), id);
    edit->redtCustomerMemo->setPlainText(QStringLiteral("2024-05-01 改为电话"));
    edit->btnSave->click();
    // The recorder is never cleared in this test, so the correction's message is at index 0 and
    // the supplement's at index 1.
    EXPECT_EQ(recorder_.Texts().value(0), QStringLiteral("修改成功"));
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(edit->IsSelectOk());
    EXPECT_EQ(Memo("cCusMemoTitle"), QStringLiteral("改为电话"));

    // The state is written in lower case here and still acts as a supplement.
    auto add =
        Open(QStringLiteral("editcusmemoadd"), TfrmCustomerMemoEdit::GetMemoDatePrefix(), id);
    Type(*add, QStringLiteral("已报价"));
    add->btnSave->click();
    EXPECT_EQ(recorder_.Texts().value(1), QStringLiteral("补充成功"));
    EXPECT_FALSE(add->isVisible());
    // The stored text, two CRLFs, then the new text beginning with the workstation date.
    EXPECT_EQ(Memo("cCusMemo"),
              QStringLiteral("2024-05-01 改为电话\r\n\r\n") + Prefix + QStringLiteral("已报价"));
    // The subject stays the one the correction computed.
    EXPECT_EQ(Memo("cCusMemoTitle"), QStringLiteral("改为电话"));
}

TEST_F(MemoEditorTest, AFailedStatementKeepsTheDialogOpenAndCancelReportsNothingSaved) {
    const QString id =
        AddMemo(Customer, QStringLiteral("2024-05-01 拜访"), QStringLiteral("liu"), Day(-7));
    auto dialog = Open(QStringLiteral("Edit"), QStringLiteral("2024-05-01 拜访"), id);
    // The table goes away after the dialog opened, so the failure comes from the save statement
    // itself.
    db_.Exec(QStringLiteral("DROP TABLE CRM_CustomerMemo"));
    dialog->btnSave->click();
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("SQL语句执行错误")});
    // A failed save keeps the dialog up with its save button enabled for another try.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->btnSave->isEnabled());
    EXPECT_EQ(dialog->btnCancle->text(), QStringLiteral("放弃(&Q)"));
    dialog->btnCancle->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->IsSelectOk());
}

TEST_F(MemoEditorTest, CarryingOutAPlanWritesTheMemoAndMarksThePlan) {
    const QString plan = AddPlan(QStringLiteral("202405080001"), Customer, Today(),
                                 QStringLiteral("回访王总"), QStringLiteral("liu"));
    auto dialog = OpenToCarryOut(plan, QStringLiteral("未完成"));
    // The leading line feed starts a new line after the plan text; the trailing blanks are trimmed
    // on save.
    Type(*dialog, QStringLiteral("\n已回访，王总同意试用  "));
    dialog->btnSave->click();
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("计划执行完毕")});
    EXPECT_FALSE(dialog->isVisible());
    // Every line break, including the CRs from OpenToCarryOut, is stored as CRLF.
    const QString text = Prefix + QStringLiteral("\r\n计划时间：2024-05-08 \r\n回访王总\r\n"
                                                 "已回访，王总同意试用");
    EXPECT_EQ(Memo("cCusMemo"), text);
    EXPECT_EQ(Memo("cPlanMemoAutoId"), plan);
    EXPECT_EQ(PlanField("bFinished", plan), QStringLiteral("1"));
    EXPECT_EQ(PlanField("cFinishPsn", plan), QStringLiteral("liu"));
    // The finish note is the stored memo behind the label and a bare CR.
    EXPECT_EQ(PlanField("cFinishMemo", plan), QStringLiteral("执行情况：\r") + text);
}

TEST_F(MemoEditorTest, APlanCarriedOutAlreadyIsNotCarriedOutAgain) {
    const QString plan = AddPlan(QStringLiteral("202405080001"), Customer, Today(),
                                 QStringLiteral("回访王总"), QStringLiteral("liu"), true);
    auto dialog = OpenToCarryOut(plan, QStringLiteral("已完成"));
    dialog->btnSave->click();
    // Refused before anything is written: no memo row appears and the dialog stays.
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("已执行完毕计划,不能重复执行")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(MemoCount(), 0);
}

// Carrying out is whole or absent, and a failure keeps the dialog and the typed text for another
// try: a memo without its plan's mark would be written twice.
TEST_F(MemoEditorTest, WhenMarkingThePlanFailsNothingIsWrittenAndTheTextStays) {
    // From here on, the fixture makes marking a plan fail.
    RefuseFinishingPlans();
    const QString plan = AddPlan(QStringLiteral("202405080001"), Customer, Today(),
                                 QStringLiteral("回访王总"), QStringLiteral("liu"));
    auto dialog = OpenToCarryOut(plan, QStringLiteral("未完成"));
    const QString typed = dialog->redtCustomerMemo->toPlainText();
    // The memo insert alone would succeed, as CustomerMemoOperateTest shows, yet the count below
    // is zero, so the dialog does not leave the memo behind when marking fails.
    dialog->btnSave->click();
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("SQL语句执行错误")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->redtCustomerMemo->toPlainText(), typed);
    EXPECT_EQ(MemoCount(), 0);
    EXPECT_EQ(PlanField("bFinished", plan), QStringLiteral("0"));
}

TEST_F(MemoEditorTest, WhenTheMemoCannotBeWrittenThePlanStaysOpenAndSoDoesTheDialog) {
    const QString plan = AddPlan(QStringLiteral("202405080001"), Customer, Today(),
                                 QStringLiteral("回访王总"), QStringLiteral("liu"));
    auto dialog = OpenToCarryOut(plan, QStringLiteral("未完成"));
    // This time the memo statement fails first, and the plan is not marked either.
    db_.Exec(QStringLiteral("DROP TABLE CRM_CustomerMemo"));
    dialog->btnSave->click();
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("SQL语句执行错误")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(PlanField("bFinished", plan), QStringLiteral("0"));
}

// Another window, or another workstation, carried the plan out while this list still showed it
// open: nothing is written and who finished it, and when, stay as they are.
TEST_F(MemoEditorTest, APlanCarriedOutFromAStaleListIsNotWrittenTwice) {
    const QString plan = AddPlan(QStringLiteral("202405080001"), Customer, Today(),
                                 QStringLiteral("回访王总"), QStringLiteral("liu"));
    // Both dialogs get the plan as open, as a list read before either save would show it.
    auto first = OpenToCarryOut(plan, QStringLiteral("未完成"));
    auto stale = OpenToCarryOut(plan, QStringLiteral("未完成"));
    first->btnSave->click();
    ASSERT_EQ(recorder_.Texts(), QStringList{QStringLiteral("计划执行完毕")});
    recorder_.Clear();

    // A different user and a later workstation time, so a stale save that went through would
    // visibly change the finish person and date.
    LogInAs(QStringLiteral("wang"));
    SetWorkstationNow(QDateTime(WorkstationToday().addDays(1), QTime(8, 0)));
    Type(*stale, QStringLiteral("\n第二次汇报"));
    const QString typed = stale->redtCustomerMemo->toPlainText();
    // Its status text still says open, so the refusal rests on the stored plan, not on the
    // handed-over status.
    stale->btnSave->click();
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("已执行完毕计划,不能重复执行")});
    EXPECT_TRUE(stale->isVisible());
    EXPECT_EQ(stale->redtCustomerMemo->toPlainText(), typed);
    // Still the single memo from the first save.
    EXPECT_EQ(MemoCount(), 1);
    EXPECT_EQ(PlanField("cFinishPsn", plan), QStringLiteral("liu"));
    EXPECT_EQ(PlanField("CONVERT(CHAR(19),dFinishDate,120)", plan),
              QStringLiteral("2024-04-30 09:30:00"));
}

// Two editors on one memo: a correction does not wipe what was added after it was opened, and a
// supplement goes after what is stored when it is saved.
TEST_F(MemoEditorTest, AnEditOfAMemoChangedSinceItWasOpenedIsRefused) {
    const QString first = QStringLiteral("2024-05-01 call wang");
    const QString id = AddMemo(Customer, first, QStringLiteral("liu"), Day(-7));
    // Opened before the supplement, so it holds the older text as what it read.
    auto edit = Open(QStringLiteral("Edit"), first, id);
    auto add =
        Open(QStringLiteral("EditCusMemoAdd"), TfrmCustomerMemoEdit::GetMemoDatePrefix(), id);
    Type(*add, QStringLiteral("已报价"));
    add->btnSave->click();
    ASSERT_EQ(recorder_.Texts(), QStringList{QStringLiteral("补充成功")});
    recorder_.Clear();
    const QString supplemented =
        first + QStringLiteral("\r\n\r\n") + Prefix + QStringLiteral("已报价");

    edit->redtCustomerMemo->setPlainText(QStringLiteral("2024-05-01 改为电话"));
    // The stored text now differs from what this editor read, so the correction is refused instead
    // of dropping the supplement.
    edit->btnSave->click();
    const QString refused =
        QStringLiteral("这条备注在打开后已被修改或补充，为免覆盖别人写下的内容，本次修改没有保存。"
                       "请放弃后重新打开这条备注再修改");
    EXPECT_EQ(recorder_.Texts(), QStringList{refused});
    EXPECT_TRUE(edit->isVisible());
    // The refused correction stays in the box.
    EXPECT_EQ(edit->redtCustomerMemo->toPlainText(), QStringLiteral("2024-05-01 改为电话"));
    EXPECT_EQ(Memo("cCusMemo"), supplemented);

    // A change in letter case only is a change too.
    recorder_.Clear();
    auto again = Open(QStringLiteral("Edit"), supplemented, id);
    // Changes only the letter case of one word, behind the dialog's back, after it read the stored
    // text.
    db_.Exec(QStringLiteral("update CRM_CustomerMemo set cCusMemo = :m"),
             {{QStringLiteral(":m"),
               QString(supplemented).replace(QStringLiteral("call"), QStringLiteral("Call"))}});
    again->redtCustomerMemo->setPlainText(QStringLiteral("2024-05-01 改为电话"));
    again->btnSave->click();
    EXPECT_EQ(recorder_.Texts(), QStringList{refused});

    // Opened before a correction, a supplement still goes after the corrected text.
    recorder_.Clear();
    const QString corrected =
        QString(supplemented).replace(QStringLiteral("call"), QStringLiteral("Call"));
    // Opened before the correction, but a supplement appends to whatever is stored when it is
    // saved, so its earlier view does not matter.
    auto later =
        Open(QStringLiteral("EditCusMemoAdd"), TfrmCustomerMemoEdit::GetMemoDatePrefix(), id);
    auto fix = Open(QStringLiteral("Edit"), corrected, id);
    fix->redtCustomerMemo->setPlainText(QStringLiteral("2024-05-01 改为电话"));
    // An edit replaces the whole text, so this correction drops the earlier supplement.
    fix->btnSave->click();
    Type(*later, QStringLiteral("再补充"));
    later->btnSave->click();
    EXPECT_EQ(recorder_.Texts(),
              (QStringList{QStringLiteral("修改成功"), QStringLiteral("补充成功")}));
    EXPECT_EQ(Memo("cCusMemo"),
              QStringLiteral("2024-05-01 改为电话\r\n\r\n") + Prefix + QStringLiteral("再补充"));
}

// Another writer, on a connection of its own, changes the memo after the dialog read what is
// stored and before its UPDATE runs. A server that lets him (PostgreSQL reads committed rows
// without locking them) must see the edit refused by the UPDATE's own condition; one that holds
// him off until the edit is saved keeps the edit. Either way nothing is lost unseen.
TEST_F(MemoEditorTest, AWriterBetweenTheReadAndTheUpdateIsNotOverwritten) {
    const QString stored = QStringLiteral("2024-05-01 拜访王总");
    const QString id = AddMemo(Customer, stored, QStringLiteral("liu"), Day(-7));
    const QString other = stored + QStringLiteral("\r\n\r\n2024-05-08 已报价（另一台）");
    const QString edited = QStringLiteral("2024-05-01 改为电话");
    auto edit = Open(QStringLiteral("Edit"), stored, id);

    // A separate connection on the same connection string, so its write is not one of the dialog's
    // statements.
    TADOConnection otherWriter;
    otherWriter.ConnectionString = GobalVariable->BusinessAC->Connection.ConnectionString;
    otherWriter.Open();
    TADOQuery otherStatement(&otherWriter);
    // When not on the shared server, this connection is told not to wait on locks. If the dialog
    // holds the row, its update fails at once and is caught below instead of blocking the
    // single-threaded test.
    if (!TTempEngineDatabase::OnSharedServer()) {
        otherStatement.SQL = QStringList{QStringLiteral("SET LOCK_TIMEOUT 0")};
        otherStatement.ExecSQL();
    }
    bool otherWrote = false;
    bool tried = false;
    // The dialog's own read query. Its AfterOpen signal fires after the dialog has read the stored
    // memo and before its update runs.
    TADOQuery& read = *edit->MemoOperate().AdoAQ->Query;
    QObject::connect(&read, &TADOQuery::AfterOpen, &read, [&] {
        // Only the first open triggers the other write, so any later read by the dialog sees no
        // further change.
        if (tried)
            return;
        tried = true;
        otherStatement.SQL = QStringList{
            QStringLiteral("update CRM_CustomerMemo set cCusMemo = :m where AutoId = :id")};
        otherStatement.ClearParameters();
        otherStatement.SetParameter(QStringLiteral("m"), other);
        otherStatement.SetParameter(QStringLiteral("id"), id);
        try {
            // ExecSQL reports the rows affected; one row means the other writer got in.
            otherWrote = otherStatement.ExecSQL() == 1;
        } catch (const std::exception&) {
            // A lock timeout or other failure counts as no write, which selects the second branch
            // below.
            otherWrote = false;
        }
    });
    edit->redtCustomerMemo->setPlainText(edited);
    edit->btnSave->click();
    // Fails the test if the dialog saved without reading the stored memo through that query.
    ASSERT_TRUE(tried);
    // Which branch runs depends on the server's locking; both outcomes are accepted.
    if (otherWrote) {
        EXPECT_EQ(recorder_.Texts(),
                  QStringList{QStringLiteral(
                      "这条备注在打开后已被修改或补充，为免覆盖别人写下的内容，本次修改没有保存。"
                      "请放弃后重新打开这条备注再修改")});
        EXPECT_TRUE(edit->isVisible());
        EXPECT_EQ(Memo("cCusMemo"), other);
        // The subject stays the one from the original text, since the other writer changed only
        // cCusMemo.
        EXPECT_EQ(Memo("cCusMemoTitle"), QStringLiteral("2024-05-01 拜访王总"));
    } else {
        EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("修改成功")});
        EXPECT_EQ(Memo("cCusMemo"), edited);
    }
}

TEST_F(MemoEditorTest, AChangeNeedsASelectedMemoAndAText) {
    const QString stored = QStringLiteral("2024-05-01 拜访");
    const QString id = AddMemo(Customer, stored, QStringLiteral("liu"), Day(-7));
    struct Case {
        const char* state;
        QString autoId;
        QString text;
        QString message;
    };
    // The cases are: no id for an edit or a supplement, an empty box, and texts that trim to the
    // date alone and so leave an empty subject.
    const Case cases[] = {
        {"Edit", QString(), QStringLiteral("2024-05-01 改为电话"),
         QStringLiteral("请先选择一条备注")},
        {"Edit", id, QString(), QStringLiteral("客户备注数据不能为空!")},
        {"Edit", id, QStringLiteral("2024-05-01  "), QStringLiteral("客户主题数据不能为空!")},
        {"EditCusMemoAdd", QString(), Prefix + QStringLiteral("已报价"),
         QStringLiteral("请先选择一条备注")},
        {"EditCusMemoAdd", id, Prefix, QStringLiteral("客户主题数据不能为空!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        recorder_.Clear();
        // Every case opens on the same stored memo, with or without its id, then replaces the
        // box's text.
        auto dialog = Open(QLatin1String(c.state), stored, c.autoId);
        dialog->redtCustomerMemo->setPlainText(c.text);
        dialog->btnSave->click();
        // Each refusal shows exactly one message, keeps the dialog with its save button enabled,
        // and leaves the stored memo as it was.
        EXPECT_EQ(recorder_.Texts(), QStringList{c.message});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->btnSave->isEnabled());
        EXPECT_EQ(Memo("cCusMemo"), stored);
    }
}

// The memo column holds 7000 GB bytes; a line break is stored as two.
TEST_F(MemoEditorTest, TheMemoBoxHoldsWhatTheColumnHolds) {
    struct Case {
        const char* name;
        QString start;
        QString kept;
        qsizetype bytes;
    };
    // Latin case: 11 prefix bytes plus 6979 letters leave 10 bytes, so five two-byte characters
    // fit, making exactly 7000. Line-break case: 11 plus 6978 plus 2 for the break leave 9, so
    // four characters fit and one byte stays unused, making 6999.
    const Case cases[] = {
        {"latin", Prefix + QString(6979, QLatin1Char('a')), QStringLiteral("客户要求报"), 7000},
        // One byte is left over: no half character.
        {"line break", Prefix + QString(6978, QLatin1Char('a')) + QStringLiteral("\n"),
         QStringLiteral("客户要求"), 6999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db_.Exec(QStringLiteral("delete from CRM_CustomerMemo"));
        recorder_.Clear();
        auto dialog = Open(QStringLiteral("Insert"), c.start);
        dialog->redtCustomerMemo->moveCursor(QTextCursor::End);
        // Sent as key presses, so the box's limit applies to each character as it arrives.
        TypeKeys(dialog->redtCustomerMemo, QStringLiteral("客户要求报价再次确认"));
        EXPECT_EQ(dialog->redtCustomerMemo->toPlainText(), c.start + c.kept);
        dialog->btnSave->click();
        EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("保存成功")});
        const QString memo = Memo("cCusMemo");
        // GbByteLength counts the stored text in the GB encoding, where each stored CRLF takes two
        // bytes.
        EXPECT_EQ(GbByteLength(memo), c.bytes);
        EXPECT_TRUE(memo.endsWith(c.kept));
    }
}

TEST_F(MemoEditorTest, ASupplementPastTheColumnSaysHowMuchIsTooLong) {
    const QString stored =
        QStringLiteral("2024-05-01 ") + QString(3484, QChar(0x5BA2)) + QStringLiteral("a");
    // 11 bytes for the date prefix, 6968 for the 3484 two-byte characters and 1 for the letter.
    ASSERT_EQ(GbByteLength(stored), 6980);
    const QString id = AddMemo(Customer, stored, QStringLiteral("liu"), Day(-7));
    auto add =
        Open(QStringLiteral("EditCusMemoAdd"), TfrmCustomerMemoEdit::GetMemoDatePrefix(), id);
    Type(*add, QStringLiteral("已报价"));
    add->btnSave->click();
    // 6980 stored, 4 for the two line breaks, 17 for "2024-05-08 已报价".
    EXPECT_EQ(recorder_.Texts(),
              QStringList{QStringLiteral("补充后的备注共 7001 字节，超出 1 字节（最多 7000 字节，"
                                         "一个汉字占 2 字节），请删减后再保存")});
    EXPECT_TRUE(add->isVisible());
    // The supplement text stays in the box and the stored memo is untouched.
    EXPECT_EQ(add->redtCustomerMemo->toPlainText(), Prefix + QStringLiteral("已报价"));
    EXPECT_EQ(Memo("cCusMemo"), stored);

    // One byte less fits exactly.
    recorder_.Clear();
    // Replacing one two-byte character with a letter saves one byte, landing exactly on 7000.
    add->redtCustomerMemo->setPlainText(Prefix + QStringLiteral("已报a"));
    add->btnSave->click();
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("补充成功")});
    EXPECT_EQ(GbByteLength(Memo("cCusMemo")), 7000);
}

// The execution note repeats the memo after "执行情况：" in a column of 2000 bytes.
TEST_F(MemoEditorTest, ACarryOutNotePastItsColumnSaysHowMuchIsTooLong) {
    const QString plan = AddPlan(QStringLiteral("202405080001"), Customer, Today(),
                                 QStringLiteral("长计划"), QStringLiteral("liu"));
    // Built by hand instead of with OpenToCarryOut to put a long plan text into the box.
    auto dialog = std::make_unique<TfrmCustomerMemoEdit>();
    dialog->EditState = QStringLiteral("InsertAndFinishPlan");
    dialog->SetCusCode(Customer);
    dialog->SetPlanMemoAutoId(plan);
    dialog->SetCusMemo(dialog->GetMemoDatePrefix() + QStringLiteral("\r") +
                       QString(1985, QLatin1Char('p')));
    dialog->SetPlanFinished(QStringLiteral("未完成"));
    dialog->show();
    QApplication::processEvents();
    dialog->btnSave->click();
    // "执行情况：" and CR take 11 bytes, the date and blank 11, the line break 2.
    EXPECT_EQ(recorder_.Texts(),
              QStringList{QStringLiteral("执行情况（即本备注内容）共 2009 字节，超出 9 字节（最多 "
                                         "2000 字节，一个汉字占 2 字节），请删减后再保存")});
    EXPECT_TRUE(dialog->isVisible());
    // Over the limit, neither the memo nor the plan's mark is written.
    EXPECT_EQ(MemoCount(), 0);
    EXPECT_EQ(PlanField("bFinished", plan), QStringLiteral("0"));

    recorder_.Clear();
    dialog->redtCustomerMemo->moveCursor(QTextCursor::End);
    // Nine Backspaces remove nine single-byte letters, bringing the note to exactly 2000 bytes.
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(dialog->redtCustomerMemo, Qt::Key_Backspace);
    dialog->btnSave->click();
    EXPECT_EQ(recorder_.Texts(), QStringList{QStringLiteral("计划执行完毕")});
    EXPECT_EQ(GbByteLength(PlanField("cFinishMemo", plan)), 2000);
}

// With the real message boxes, as a user at the keyboard meets them.
TEST_F(MemoEditorTest, ANewMemoWrittenAtTheKeyboard) {
    // Without a sink, messages go to real message boxes, which the nested OnNextModal below
    // answers.
    SetMessageSink(nullptr);
    TfrmCustomerMemoEdit dialog;
    dialog.EditState = QStringLiteral("Insert");
    dialog.SetCusFullName(CustomerName);
    dialog.SetCusCode(Customer);
    dialog.SetCusMemo(dialog.GetMemoDatePrefix());
    dialog.ShowEditValues();
    QString shown;
    // Runs once exec shows the dialog as the next modal window.
    OnNextModal([&](QWidget* modal) {
        modal->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
        ASSERT_EQ(QApplication::focusWidget(), dialog.redtCustomerMemo);
        QTest::keyClicks(modal->focusWidget(), QStringLiteral("call back"));
        QTest::keyClick(modal->focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), dialog.btnSave);
        // Set before save is pressed, so it catches the confirmation box the save opens.
        OnNextModal([&](QWidget* box) {
            shown = qobject_cast<QMessageBox*>(box) ? qobject_cast<QMessageBox*>(box)->text()
                                                    : QString();
            // Return closes the box and lets the save finish.
            QTest::keyClick(box, Qt::Key_Return);
        });
        // Space on the focused button clicks it.
        QTest::keyClick(dialog.btnSave, Qt::Key_Space);
    });
    dialog.exec();
    EXPECT_EQ(shown, QStringLiteral("保存成功"));
    EXPECT_TRUE(dialog.IsSelectOk());
    // The typed words follow the date, so the box's cursor starts at the end of the prefix.
    EXPECT_EQ(Memo("cCusMemo"), Prefix + QStringLiteral("call back"));
}

TEST_F(MemoEditorTest, EscapeLeavesWithoutSaving) {
    SetMessageSink(nullptr);
    TfrmCustomerMemoEdit dialog;
    dialog.EditState = QStringLiteral("Insert");
    dialog.SetCusCode(Customer);
    dialog.SetCusMemo(dialog.GetMemoDatePrefix());
    dialog.ShowEditValues();
    // Escape closes the dialog as a rejection, so IsSelectOk stays false and nothing is inserted.
    OnNextModal([&](QWidget*) {
        dialog.btnCancle->setFocus();
        QTest::keyClick(dialog.btnCancle, Qt::Key_Escape);
    });
    dialog.exec();
    EXPECT_FALSE(dialog.IsSelectOk());
    EXPECT_EQ(MemoCount(), 0);
}

} // namespace
