/*
 * Runs JUnit's launcher as a job and shows both what it prints and what its report says. Start
 * ties the job's callbacks to the window: bytes go to the console view as they arrive, and the
 * job's end reaches Ended, which shows either the report or a single line in its place. ShowReport
 * keeps the report and fillTree builds rows that carry indices into it, so the two have to be
 * replaced together. Making a row current runs showSelected, which fills the failure panel;
 * activating a row asks for its source through SourceWanted.
 */
#include "unittests/ui/TestsForm.h"

#include "base/ui/Prompts.h"
#include "diagnostics/ui/DiagnosticList.h"
#include "editor/ui/RichEdit.h"
#include "output/ui/JobLink.h"
#include "output/ui/OutputView.h"
#include "output/ui/PaintPacer.h"
#include "run/stacktrace.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The length is passed on because a string_view need not end in a zero byte.
QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr int classRole = Qt::UserRole;    // the class's index in the report
constexpr int testRole = Qt::UserRole + 1; // the test's index in its class; -1 on a class's row

// Plain text is set outright: left to guess, a QLabel could take a message with "<" and ">" in it
// for rich text and swallow parts of it.
QLabel *plainLabel(QWidget *parent, const char *name, const QString &accessibleName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(accessibleName);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setWordWrap(true);
    return label;
}

} // namespace

TTestsForm::TTestsForm(Prompts &prompts, QMdiSubWindow *owner, const QString &name)
    : TOutputWindow(prompts, owner), TestsName(name), m_prompts(prompts)
{
    ConsoleView = new TOutputView(widget());
    ConsoleView->setObjectName(QStringLiteral("ConsoleView"));
    ConsoleView->SetEditorFont(RichEdit1->EditorFont());
    ShowTextIn(*ConsoleView);
    SetCaption(QStringLiteral("Tests - ") + name);
    ConsoleView->setAccessibleName(QStringLiteral("Console output"));

    auto *top = new QWidget(widget());
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(4, 4, 4, 0);
    SummaryLabel = plainLabel(top, "SummaryLabel", QStringLiteral("Test summary"));
    ResultsTree = new QTreeWidget(top);
    ResultsTree->setObjectName(QStringLiteral("ResultsTree"));
    ResultsTree->setAccessibleName(QStringLiteral("Test results"));
    ResultsTree->setHeaderLabels({QStringLiteral("Test"), QStringLiteral("Result"), QStringLiteral("Time (ms)")});
    // Ten thousand rows open at once when no row has to be measured.
    ResultsTree->setUniformRowHeights(true);
    // The spare width goes to the test names in column 0, not to the last column, the times.
    ResultsTree->header()->setStretchLastSection(false);
    ResultsTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    topLayout->addWidget(SummaryLabel);
    topLayout->addWidget(ResultsTree, 1);

    auto *splitter = new QSplitter(Qt::Vertical, widget());
    splitter->setObjectName(QStringLiteral("TestsSplitter"));
    splitter->addWidget(top);
    m_details = createDetails(splitter);
    splitter->addWidget(m_details);
    auto *layout = static_cast<QVBoxLayout *>(widget()->layout());
    // The splitter takes the console's place in the layout while the console is still there to be
    // found; once the splitter has adopted it, indexOf would give -1 and the position would be
    // lost.
    layout->insertWidget(layout->indexOf(ConsoleView), splitter, 1);
    splitter->addWidget(ConsoleView); // under the tree and the failure
    // Spare height is shared 3:2:1 among tree, failure panel and console.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setStretchFactor(2, 1);
    m_details->hide();

    // Fires for the keyboard and the mouse, and also for the row fillTree makes current, so a new
    // report opens on its first failure without further code.
    connect(ResultsTree, &QTreeWidget::currentItemChanged, this, &TTestsForm::showSelected);
    // Enter and a double-click both activate a row.
    connect(ResultsTree, &QTreeWidget::itemActivated, this, &TTestsForm::openFailure);
    resize(560, 420);
}

TTestsForm::~TTestsForm() = default;

// Builds the panel for one failure, all but its stack trace, which showTrace appends to this same
// layout later.
QWidget *TTestsForm::createDetails(QWidget *parent)
{
    auto *details = new QWidget(parent);
    details->setObjectName(QStringLiteral("FailurePanel"));
    auto *layout = new QVBoxLayout(details);
    layout->setContentsMargins(4, 0, 4, 0);
    MessageLabel = plainLabel(details, "MessageLabel", QStringLiteral("Failure message"));
    const auto value = [details](const char *name, const QString &caption) {
        auto *text = new QPlainTextEdit(details);
        text->setObjectName(QLatin1String(name));
        text->setAccessibleName(caption);
        text->setReadOnly(true);
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        return text;
    };
    ExpectedText = value("ExpectedText", QStringLiteral("Expected"));
    ActualText = value("ActualText", QStringLiteral("Actual"));
    auto *values = new QHBoxLayout;
    for (auto [caption, text] : {std::pair{QStringLiteral("Expected:"), ExpectedText}, {QStringLiteral("Actual:"), ActualText}}) {
        auto *column = new QVBoxLayout;
        auto *label = new QLabel(caption, details);
        // The buddy is also how showSelected finds these two captions again, as no member points
        // to them.
        label->setBuddy(text);
        column->addWidget(label);
        column->addWidget(text);
        values->addLayout(column);
    }
    DifferenceLabel = plainLabel(details, "DifferenceLabel", QStringLiteral("First difference"));
    layout->addWidget(MessageLabel);
    layout->addLayout(values, 1);
    layout->addWidget(DifferenceLabel);
    return details;
}

void TTestsForm::Start(kestova::JUnitPlan plan)
{
    // Held by the job's end too, so that a launcher outliving the window
    // never writes into a directory that was removed, and makes it anew.
    auto reports = std::make_shared<kestova::PrivateDirectory>();
    // Ended reads the report through this member; the callback's copy only keeps the directory
    // alive.
    m_reports = reports;
    plan.command.reportsDirectory = reports->path();
    m_sourceDirectory = plan.workingDirectory;
    m_sourceRoots = plan.sourceRoots;
    SummaryLabel->setText(QStringLiteral("Running ..."));
    auto *pacer = new TPaintPacer(ConsoleView);
    // Becomes null when the window is destroyed, and the callbacks test it before they touch the
    // pacer or the console, since the job may still report after that.
    QPointer<TTestsForm> self(this);
    TJobLink::Callbacks callbacks{
        [self, pacer](kestova::Stream stream, std::string_view bytes, kestova::ParsedPiece &) {
            if (!self)
                return;
            pacer->Hold();
            self->ConsoleView->Append(bytes, stream == kestova::Stream::Error);
        },
        [](kestova::Stream) {},
        [self, pacer, reports](const kestova::ExitStatus &status) {
            if (!self)
                return;
            pacer->Release();
            self->Ended(status);
        },
    };
    kestova::ProcessJob::Options options;
    options.workingDirectory = plan.workingDirectory;
    options.endsWithProgram = true;
    // Built only now, since the command has to hold the reports directory first.
    const auto argv = kestova::junitArgv(plan.command);
    try {
        m_link = TJobLink::Start(argv, options, std::move(callbacks));
    } catch (const kestova::KvError &) {
        // No run means nothing to read, so the window lets go of the directory. The caller gets a
        // message naming the program instead of the job's own.
        m_reports.reset();
        throw kestova::KvError("Cannot start " + argv.front());
    }
}

bool TTestsForm::Running() const
{
    // The link is a QPointer: null before Start and again once the link is destroyed, and both
    // count as not running.
    return m_link && m_link->Running();
}

void TTestsForm::Stop()
{
    if (!Running())
        return;
    // Set before the link is told, so that Ended finds it whenever the end is reported, even from
    // within the call below.
    m_stopAsked = true;
    m_link->Stop();
}

bool TTestsForm::CloseQuery()
{
    // After a stop was asked for, the window may close without a second question, even if the
    // launcher has not ended yet.
    if (!Running() || m_stopAsked)
        return true;
    if (!m_prompts.ask(QStringLiteral("The tests of ") + TestsName + QStringLiteral(" are still running.  Stop them?")))
        return false;
    // Should the run end while the question is open, Stop finds nothing running and returns.
    Stop();
    return true;
}

void TTestsForm::Ended(const kestova::ExitStatus &status)
{
    // A stopped run's report, if the launcher wrote one, is not the run's.
    if (status.stopped || m_stopAsked)
        ShowProblem(qs(kestova::stoppedText));
    else
        try {
            // A missing or unreadable report arrives as ReportError, and the line shown then is
            // made from the exit status.
            ShowReport(kestova::readReportFile(kestova::reportFile(m_reports->path())));
        } catch (const kestova::ReportError &) {
            ShowProblem(qs(kestova::noReportText(status)));
        }
    // Let go only after the report was read, as the directory may vanish with its last holder.
    // RunEnded comes last, so a listener finds the summary and tree already up to date.
    m_reports.reset();
    emit RunEnded();
}

void TTestsForm::ShowProblem(const QString &line)
{
    // Report and rows go together: a row left behind would index into an empty report.
    m_report = {};
    ResultsTree->clear();
    m_details->hide();
    SummaryLabel->setText(line);
}

void TTestsForm::ShowReport(kestova::TestReport report)
{
    m_report = std::move(report);
    SummaryLabel->setText(qs(kestova::summaryText(m_report)));
    fillTree();
}

void TTestsForm::fillTree()
{
    ResultsTree->clear();
    const QBrush failed(TDiagnosticList::ErrorColour());
    QList<QTreeWidgetItem *> rows;
    rows.reserve(static_cast<qsizetype>(m_report.classes.size()));
    for (std::size_t c = 0; c < m_report.classes.size(); ++c) {
        const kestova::TestClass &testClass = m_report.classes[c];
        long long milliseconds = 0;
        // A class's time is the sum of its tests' times: tests of 12 and 30 ms give 42.
        for (const auto &test : testClass.tests)
            milliseconds += test.milliseconds;
        auto *row = new QTreeWidgetItem({qs(testClass.name),
                                         testClass.failed ? QStringLiteral("%1 failed").arg(testClass.failed)
                                                          : QStringLiteral("passed"),
                                         QString::number(milliseconds)});
        row->setData(0, classRole, static_cast<int>(c));
        // The -1 makes testOf answer null for a class's row, so selecting it hides the failure
        // panel and activating it does nothing.
        row->setData(0, testRole, -1);
        for (std::size_t t = 0; t < testClass.tests.size(); ++t) {
            const kestova::TestResult &test = testClass.tests[t];
            auto *item = new QTreeWidgetItem(
                row, {qs(test.name), qs(kestova::statusText(test.status)), QString::number(test.milliseconds)});
            item->setData(0, classRole, static_cast<int>(c));
            item->setData(0, testRole, static_cast<int>(t));
            item->setTextAlignment(2, Qt::AlignRight);
            if (test.status == kestova::TestStatus::Failed)
                for (int column = 0; column < 3; ++column)
                    item->setForeground(column, failed);
        }
        if (testClass.failed)
            for (int column = 0; column < 3; ++column)
                row->setForeground(column, failed);
        row->setTextAlignment(2, Qt::AlignRight);
        rows.append(row);
    }
    // In one go: a tree told of each row on its own lays itself out each time.
    ResultsTree->addTopLevelItems(rows);
    // Only now, because an item outside a tree cannot be expanded. Classes with failures are
    // opened, and so is a class that is the only one.
    for (QTreeWidgetItem *row : rows)
        row->setExpanded(m_report.classes[static_cast<std::size_t>(row->data(0, classRole).toInt())].failed > 0 ||
                         rows.size() == 1);
    if (!rows.isEmpty()) {
        QTreeWidgetItem *first = rows.front();
        // A report lists classes with failures first and failed tests first in each, so when the
        // first class has any, its first child is a failed test.
        ResultsTree->setCurrentItem(first->childCount() > 0 && m_report.classes.front().failed ? first->child(0) : first);
    }
}

// Turns a row back into its test through the stored indices. The pointer is into m_report and
// holds only until the next report replaces it.
const kestova::TestResult *TTestsForm::testOf(const QTreeWidgetItem *item) const
{
    if (!item || item->data(0, testRole).toInt() < 0)
        return nullptr;
    const auto c = static_cast<std::size_t>(item->data(0, classRole).toInt());
    const auto t = static_cast<std::size_t>(item->data(0, testRole).toInt());
    return &m_report.classes.at(c).tests.at(t);
}

void TTestsForm::showSelected()
{
    const kestova::TestResult *test = testOf(ResultsTree->currentItem());
    // Decided by content, not status: a skipped test with a reason gets the panel too, while a
    // test with neither message nor trace hides it.
    if (!test || (test->message.empty() && test->trace.empty())) {
        m_details->hide();
        return;
    }
    MessageLabel->setText(qs(test->message));
    // Without both values there is nothing to compare, so the two fields, their captions and the
    // difference line all disappear.
    const bool values = test->expected && test->actual;
    ExpectedText->setVisible(values);
    ActualText->setVisible(values);
    for (QLabel *label : m_details->findChildren<QLabel *>())
        if (label->buddy() == ExpectedText || label->buddy() == ActualText)
            label->setVisible(values);
    DifferenceLabel->setVisible(values);
    if (values)
        markDifference(*test);
    showTrace(*test);
    m_details->show();
}

void TTestsForm::markDifference(const kestova::TestResult &test)
{
    ExpectedText->setPlainText(qs(*test.expected));
    ActualText->setPlainText(qs(*test.actual));
    const auto at = kestova::firstDifference(*test.expected, *test.actual);
    if (!at) {
        // Equal as text: JUnit found them different as objects.
        DifferenceLabel->setText(QStringLiteral("The two read the same"));
        return;
    }
    // The offset counts UTF-8 bytes, but Qt's positions count UTF-16 units, so the common prefix
    // is converted and measured. For "é1" and "é2" the offset is 2 and the place 1. As the prefix
    // is common, one place serves both fields.
    const auto place = static_cast<int>(qs(std::string_view(*test.expected).substr(0, *at)).size());
    for (QPlainTextEdit *text : {ExpectedText, ActualText}) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(text->document());
        // characterCount includes the closing paragraph mark, so the last valid position is one
        // less. With "abc" against "ab" the place is 2, the end of the shorter text: there the
        // cursor cannot move on, and nothing is marked.
        mark.cursor.setPosition(std::min(place, text->document()->characterCount() - 1));
        mark.cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        mark.format.setBackground(TDiagnosticList::ErrorColour());
        mark.format.setForeground(Qt::white);
        text->setExtraSelections({mark});
        // The caret at the difference, in sight, and nothing selected over the mark.
        QTextCursor caret = mark.cursor;
        caret.clearSelection();
        text->setTextCursor(caret);
        text->ensureCursorVisible();
    }
    const QTextBlock block = ExpectedText->document()->findBlock(place);
    DifferenceLabel->setText(QStringLiteral("First difference at line %1, column %2")
                                 .arg(block.blockNumber() + 1)
                                 .arg(place - block.position() + 1));
}

void TTestsForm::showTrace(const kestova::TestResult &test)
{
    // A view and its frame links for each failure shown: the links of the
    // last one go with it.
    delete TraceView;
    // For the first failure the pointer is still null, and deleting null does nothing.
    TraceView = new TOutputView(m_details);
    TraceView->setObjectName(QStringLiteral("TraceView"));
    TraceView->setAccessibleName(QStringLiteral("Stack trace"));
    TraceView->SetEditorFont(ConsoleView->EditorFont());
    TraceView->setVisible(!test.trace.empty());
    // The cast holds because createDetails gives the panel a QVBoxLayout. The trace lands at the
    // bottom, with twice the stretch of the values.
    static_cast<QVBoxLayout *>(m_details->layout())->addWidget(TraceView, 2);
    TraceView->Append(test.trace);
    TraceView->GoToPlace(1, 1); // from its first line, not following its end as output
    auto *frames = new TDiagnosticList(TraceView);
    const kestova::OutputText &text = TraceView->Text();
    for (std::size_t n = 0; n < text.lineCount(); ++n) {
        // Lines that are no frames, such as the exception's own, stay as plain text without a
        // link.
        const auto frame = kestova::parseStackFrame(text.line(n));
        if (!frame)
            continue;
        kestova::Diagnostic place;
        place.file = kestova::findFrameSource(*frame, m_sourceDirectory, m_sourceRoots);
        if (place.file.empty())
            continue; // JUnit's and the JDK's own frames have no source here
        place.line = frame->line;
        place.message = std::string(text.line(n));
        // The index n ties the entry to the trace line it was read from.
        frames->Add(std::move(place), static_cast<long>(n));
    }
    connect(frames, &TDiagnosticList::activated, this,
            [this, frames](int index) { emit SourceWanted(frames->At(index)); });
}

// Goes to the line in the test's own source where the failure passed through, not to the top
// frame, which may be inside JUnit.
void TTestsForm::openFailure(QTreeWidgetItem *item)
{
    const kestova::TestResult *test = testOf(item);
    if (!test || test->status != kestova::TestStatus::Failed)
        return;
    kestova::Diagnostic place;
    place.file = kestova::testSourceFile(test->className, m_sourceDirectory, m_sourceRoots);
    if (place.file.empty()) {
        m_prompts.beep();
        return;
    }
    place.line = kestova::firstLineIn(test->trace, place.file, m_sourceDirectory, m_sourceRoots).value_or(1);
    place.column = 1;
    emit SourceWanted(place);
}
