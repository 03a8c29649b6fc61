/*
 * Lets a user edit, run and judge test cases kept as files in a folder derived from an editor's
 * caption. readFolder turns the files into m_rows, and showRow loads one row's texts into the
 * editors; m_shown is the index both saving and display go by. A run passes through runRows, which
 * saves and has the source compiled, then start, which reads the files and creates the runner,
 * then caseEnded for each result and allEnded. The runner calls back on its own thread, so results
 * are queued to the main thread, where the window's state is changed. Texts have to be saved
 * before m_shown moves or the rows are read again, since both replace what the editors hold.
 */
#include "testcases/ui/TestCases.h"

#include "base/errors.h"
#include "base/ui/ExceptionGuard.h"
#include "base/ui/Prompts.h"
#include "editor/textprobe.h"
#include "editor/ui/Childwin.h"
#include "editor/ui/RichEdit.h"
#include "files/caption.h"
#include "files/ui/FileName.h"
#include "files/savefile.h"
#include "run/ui/RunOutForm.h"
#include "testcases/fromrun.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Defining, adding and deleting the marker must all use this one number.
constexpr int differsMark = 20; // the background marker of differing lines

QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Shows bytes as the editor shows a file's: UTF-8 when they are valid
// UTF-8, else Latin-1; new lines typed get the line end the bytes use.
void showBytes(TRichEdit *edit, std::string_view bytes)
{
    // The probe sees all the bytes before any are added, since the code page and line end are
    // chosen from the whole text.
    kestova::TextProbe probe;
    probe.feed(bytes);
    const bool readOnly = edit->isReadOnly();
    // Scintilla ignores changes to a read-only text, even those made by the program, so the state
    // is lifted here and put back at the end.
    edit->setReadOnly(false);
    edit->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    edit->SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, static_cast<unsigned long>(differsMark));
    edit->SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE,
                        probe.isUtf8() ? static_cast<unsigned long>(QsciScintillaBase::SC_CP_UTF8) : 0UL);
    edit->setEolMode(probe.usesCrLf() ? QsciScintilla::EolWindows : QsciScintilla::EolUnix);
    edit->AppendBytes(bytes);
    edit->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
    // Without this, Undo could bring back the text of the case shown before, and a save would then
    // write it into this case's file.
    edit->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    // Loading is no edit: saveShown writes only texts that count as modified.
    edit->SetModified(false);
    edit->setReadOnly(readOnly);
}

// Carries a run's results from the runner's thread to the window, which
// may have gone by then.
class TRunRelay : public QObject {
public:
    // Has no parent, so the window's end does not take it along; it deletes itself after the last
    // call. The window pointer turns null when the window goes.
    explicit TRunRelay(TTestCasesForm *form) : window(form) {}
    const QPointer<TTestCasesForm> window; // main thread only
};

QPushButton *makeButton(const QString &caption, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(caption);
    button->setAutoDefault(false);
    return button;
}

// A caption over a text, naming it for a screen reader too.
QWidget *captioned(const QString &caption, TRichEdit *text, const char *name, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *label = new QLabel(caption, box);
    label->setBuddy(text);
    text->setObjectName(QLatin1String(name));
    text->setAccessibleName(caption);
    text->SetLineNumbers(false);
    layout->addWidget(label);
    // The layout makes box the parent of the text, so hiding the text's parentWidget() hides the
    // caption with it.
    layout->addWidget(text, 1);
    return box;
}

} // namespace

// Builds the widgets first, then sets the options, then connects the signals, and reads the folder
// last, because readFolder fills the table, the texts, the labels and the buttons.
TTestCasesForm::TTestCasesForm(Prompts &prompts, TMDIChild *editor, const kestova::TestSettings &settings,
                               Hooks hooks)
    : TDocumentWindow(prompts), m_prompts(prompts), m_editor(editor), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("TestCasesForm"));
    const std::string source = fileNameBytes(editor->Caption());
    // Only the path is known so far; readFolder at the end fills in the rest.
    m_folder.path = kestova::testFolderOf(source);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(createButtons(body));

    // Columns are addressed by number elsewhere: 0 is the name, 1 the verdict, 2 the time.
    // fillTable and caseEnded must change with them.
    CasesTable = new QTableWidget(0, 3, body);
    CasesTable->setObjectName(QStringLiteral("CasesTable"));
    CasesTable->setAccessibleName(QStringLiteral("Cases"));
    CasesTable->setHorizontalHeaderLabels({QStringLiteral("Case"), QStringLiteral("Verdict"), QStringLiteral("Time")});
    CasesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    CasesTable->setSelectionMode(QAbstractItemView::SingleSelection);
    CasesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CasesTable->verticalHeader()->hide();
    CasesTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    SummaryLabel = new QLabel(body);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setAccessibleName(QStringLiteral("Summary"));
    DetailLabel = new QLabel(body);
    DetailLabel->setObjectName(QStringLiteral("DetailLabel"));
    DetailLabel->setAccessibleName(QStringLiteral("Details"));
    // Details may quote file names or messages; as plain text, a "<" in them is not taken for
    // markup.
    DetailLabel->setTextFormat(Qt::PlainText);
    DetailLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *top = new QWidget(body);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(CasesTable, 1);
    topLayout->addWidget(SummaryLabel);
    topLayout->addWidget(DetailLabel);
    auto *split = new QSplitter(Qt::Vertical, body);
    split->addWidget(top);
    createTexts(split);
    layout->addWidget(split, 1);
    ShowTextIn(body);
    SetCaption(QStringLiteral("Test Cases - ") + qFileName(kestova::namePart(source)));

    // Set before the signals are connected, so loading the settings is not reported back as a
    // change by the user.
    ExactBox->setChecked(settings.exactCompare);
    TimeLimitEdit->setValue(settings.timeLimit);
    const auto changed = [this] {
        if (m_hooks.settingsChanged)
            m_hooks.settingsChanged(this->settings());
    };
    connect(TimeLimitEdit, &QSpinBox::valueChanged, this, changed);
    connect(ExactBox, &QCheckBox::toggled, this, [this, changed] {
        changed();
        // Every verdict on a comparison is given again the new way; the
        // cases of a run going on get theirs as they end.
        ::runCommand(m_prompts, [this] {
            for (std::size_t i = 0; i < m_rows.size(); ++i) {
                Row &row = m_rows[i];
                const bool running = Running() && std::find(m_runRows.begin(), m_runRows.end(),
                                                            static_cast<int>(i)) != m_runRows.end();
                // Judged from the kept output, so no program runs again. A row without a run has
                // nothing to compare, and an unreadable one keeps its reason.
                if (row.run && !running && row.judgement.verdict != kestova::Verdict::Unreadable) {
                    std::optional<std::string> expected;
                    if (!row.testCase.expectedPath.empty())
                        expected = kestova::readCaseFile(row.testCase.expectedPath);
                    row.judgement = kestova::judge(*row.run, expected, ExactBox->isChecked());
                }
            }
            fillTable();
            showVerdict(m_shown);
            updateSummary();
        });
    });
    connect(CasesTable, &QTableWidget::currentCellChanged, this, [this](int row) {
        // The signal also comes when only the column changes; reloading the texts then would throw
        // away unsaved edits.
        if (row == m_shown)
            return;
        // The case left is saved first; when it cannot be, it stays shown.
        if (!saveShown()) {
            // Blocked, or going back to the old row would enter this handler again.
            const QSignalBlocker block(CasesTable);
            CasesTable->setCurrentCell(m_shown, 0);
            return;
        }
        showRow(row);
        updateButtons();
    });
    // The window goes with its source's editor, its edits saved.
    connect(editor, &QObject::destroyed, this, [this] {
        // Needs only this window's own texts and paths, so it still works while the editor is
        // being destroyed.
        saveShown();
        delete this;
    });
    readFolder();
}

// The runner is moved into the detached thread and destroyed there. Results still queued find the
// relay's window pointer null and are dropped.
TTestCasesForm::~TTestCasesForm()
{
    // A run still going (its editor window was closed) ends on a thread of
    // its own: a program that ignores SIGTERM takes the kill delay to go,
    // and the main thread waits for none.
    if (m_runner) {
        m_runner->stop();
        std::thread([runner = std::move(m_runner)]() mutable { runner.reset(); }).detach();
    }
}

// Creates the controls and wires each button to its handler. ExactBox and TimeLimitEdit are
// connected later, in the constructor, once they hold their starting values.
QWidget *TTestCasesForm::createButtons(QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("ButtonRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    RunAllBtn = makeButton(QStringLiteral("Run All"), "RunAllBtn", row);
    RunBtn = makeButton(QStringLiteral("Run"), "RunBtn", row);
    AddBtn = makeButton(QStringLiteral("Add"), "AddBtn", row);
    RemoveBtn = makeButton(QStringLiteral("Remove"), "RemoveBtn", row);
    AddFromLastRunBtn = makeButton(QStringLiteral("Add from Last Run"), "AddFromLastRunBtn", row);
    ExactBox = new QCheckBox(QStringLiteral("Exact"), row);
    ExactBox->setObjectName(QStringLiteral("ExactBox"));
    ExactBox->setAccessibleName(QStringLiteral("Exact"));
    ExactBox->setToolTip(QStringLiteral("Compare the bytes: blanks at line ends and CR LF count"));
    auto *limitLabel = new QLabel(QStringLiteral("Time limit"), row);
    TimeLimitEdit = new QSpinBox(row);
    TimeLimitEdit->setObjectName(QStringLiteral("TimeLimitEdit"));
    TimeLimitEdit->setAccessibleName(QStringLiteral("Time limit"));
    // The same range that testSettingsFrom accepts, so a value read by it is never clamped here.
    TimeLimitEdit->setRange(1, kestova::TestSettings::maxTimeLimit);
    TimeLimitEdit->setSuffix(QStringLiteral(" s"));
    limitLabel->setBuddy(TimeLimitEdit);
    for (QWidget *w : std::initializer_list<QWidget *>{RunAllBtn, RunBtn, AddBtn, RemoveBtn, AddFromLastRunBtn})
        layout->addWidget(w);
    layout->addSpacing(12);
    layout->addWidget(ExactBox);
    layout->addSpacing(12);
    layout->addWidget(limitLabel);
    layout->addWidget(TimeLimitEdit);
    layout->addStretch(1);
    // Each handler runs inside runCommand, so handlers such as addCase and Remove can simply throw
    // a KvError when a file operation fails.
    const auto wire = [this](QPushButton *button, void (TTestCasesForm::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { ::runCommand(m_prompts, [this, handler] { (this->*handler)(); }); });
    };
    wire(RunAllBtn, &TTestCasesForm::RunAll);
    wire(RunBtn, &TTestCasesForm::RunSelected);
    wire(AddBtn, &TTestCasesForm::Add);
    wire(RemoveBtn, &TTestCasesForm::Remove);
    wire(AddFromLastRunBtn, &TTestCasesForm::AddFromLastRun);
    return row;
}

void TTestCasesForm::createTexts(QWidget *parent)
{
    // The window's own text control is the input; the commands of the
    // Edit menu act on whichever of the texts was focused last (RichEdit1).
    InputText = RichEdit1;
    InputText->show();
    InputText->setFocusPolicy(Qt::StrongFocus);
    ExpectedText = new TRichEdit;
    OutputText = new TRichEdit;
    ErrorText = new TRichEdit;
    auto *texts = new QSplitter(Qt::Horizontal, parent);
    texts->addWidget(captioned(QStringLiteral("Input"), InputText, "InputText", texts));
    texts->addWidget(captioned(QStringLiteral("Expected output"), ExpectedText, "ExpectedText", texts));
    auto *outputs = new QSplitter(Qt::Vertical, texts);
    outputs->addWidget(captioned(QStringLiteral("Output"), OutputText, "OutputText", outputs));
    outputs->addWidget(captioned(QStringLiteral("Standard error"), ErrorText, "ErrorText", outputs));
    texts->addWidget(outputs);
    for (TRichEdit *text : {OutputText, ErrorText})
        text->setReadOnly(true);
    // Hides the box made by captioned, caption included; showVerdict shows it again when a run
    // wrote to standard error.
    ErrorText->parentWidget()->hide();
    for (TRichEdit *text : {InputText, ExpectedText, OutputText, ErrorText}) {
        text->SetEditorFont(m_editor ? m_editor->RichEdit1->EditorFont() : text->EditorFont());
        // The filter is how focus is followed: eventFilter points RichEdit1 at the text that was
        // entered.
        text->installEventFilter(this);
        connect(text, &TRichEdit::SCN_UPDATEUI, this, &TTestCasesForm::UpdateCaretPos);
    }
    for (TRichEdit *text : {ExpectedText, OutputText}) {
        text->markerDefine(QsciScintilla::Background, differsMark);
        text->setMarkerBackgroundColor(QColor(255, 214, 214), differsMark);
    }
    // Side by side, the two scroll together, so a line faces its counterpart.
    connect(ExpectedText->verticalScrollBar(), &QScrollBar::valueChanged, OutputText->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(OutputText->verticalScrollBar(), &QScrollBar::valueChanged, ExpectedText->verticalScrollBar(),
            &QScrollBar::setValue);
}

// Serves two kinds of watched object: the MDI viewport, whose children come and go, and the four
// texts, whose focus is followed. It only observes, and leaves the event to the base class.
bool TTestCasesForm::eventFilter(QObject *watched, QEvent *event)
{
    // Looked at once the child's arrival is over, when its editor has it
    // as its run.
    if (watched == m_area && (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved))
        QTimer::singleShot(0, this, &TTestCasesForm::updateButtons);
    if (event->type() == QEvent::FocusIn)
        if (auto *text = qobject_cast<TRichEdit *>(watched)) {
            RichEdit1 = text;
            UpdateCaretPos();
        }
    return TDocumentWindow::eventFilter(watched, event);
}

void TTestCasesForm::showEvent(QShowEvent *event)
{
    TDocumentWindow::showEvent(event);
    // A run window of the source's is noticed as it comes and goes among
    // the MDI children; its end through its own signal.
    if (QMdiArea *area = mdiArea(); area && !m_area) {
        m_area = area->viewport();
        m_area->installEventFilter(this);
    }
}

TMDIChild *TTestCasesForm::Editor() const
{
    return m_editor;
}

// Matches by editor pointer; the cast yields null for document windows of other kinds, which are
// passed over.
TTestCasesForm *TTestCasesForm::Of(const TMDIChild *editor, const QList<TDocumentWindow *> &windows)
{
    for (TDocumentWindow *window : windows)
        if (auto *tests = qobject_cast<TTestCasesForm *>(window); tests && tests->Editor() == editor)
            return tests;
    return nullptr;
}

kestova::TestSettings TTestCasesForm::settings() const
{
    return {TimeLimitEdit->value(), ExactBox->isChecked()};
}

// Reads the folder again and rebuilds m_rows, matching old rows to new by case name. The selection
// goes to `select` if given, else stays with the case shown; when that name is gone, as after
// Remove, the first row is taken. Nothing is saved here, so callers save or discard edits first.
void TTestCasesForm::readFolder(const std::string &select)
{
    // Verdicts and outputs stay with their cases' names.
    const std::string keep =
        select.empty() && m_shown >= 0 ? m_rows[static_cast<std::size_t>(m_shown)].testCase.name : select;
    std::map<std::string, Row> before;
    for (Row &row : m_rows)
        before.emplace(row.testCase.name, std::move(row));
    m_folder = kestova::readTestFolder(m_folder.path);
    m_rows.clear();
    m_rows.reserve(m_folder.cases.size());
    for (kestova::TestCase &c : m_folder.cases) {
        Row row;
        if (auto it = before.find(c.name); it != before.end())
            row = std::move(it->second);
        // The fresh entry replaces the old one even in a kept row, since a case may have gained or
        // lost its expected file.
        row.testCase = c;
        if (!c.problem.empty())
            row.judgement = kestova::unreadable(c.problem), row.run.reset();
        m_rows.push_back(std::move(row));
    }
    // The old index may now mean another case. Shrinking the table can also move its current cell
    // and call the handler; with -1, saveShown there writes nothing.
    m_shown = -1;
    fillTable();
    int current = m_rows.empty() ? -1 : 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].testCase.name == keep)
            current = static_cast<int>(i);
    {
        // Blocked because showRow is called directly below. The signal would not come at all if
        // the current cell stayed the same, though the texts must be loaded anyway.
        const QSignalBlocker block(CasesTable);
        CasesTable->setCurrentCell(current, 0);
    }
    showRow(current);
    updateSummary();
    updateButtons();
}

// Writes every row into the table, reusing items that exist and creating the others. caseEnded
// relies on this, as it sets the text of items without checking for them.
void TTestCasesForm::fillTable()
{
    CasesTable->setUpdatesEnabled(false);
    CasesTable->setRowCount(static_cast<int>(m_rows.size()));
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        const Row &row = m_rows[static_cast<std::size_t>(i)];
        const QString texts[3] = {
            qs(row.testCase.name), qs(row.judgement.text),
            row.run && row.run->started ? QString::number(row.run->took.count()) + QStringLiteral(" ms") : QString()};
        for (int column = 0; column < 3; ++column) {
            if (QTableWidgetItem *item = CasesTable->item(i, column))
                item->setText(texts[column]);
            else
                CasesTable->setItem(i, column, new QTableWidgetItem(texts[column]));
        }
    }
    CasesTable->setUpdatesEnabled(true);
}

// Makes `row` the case shown and loads its files; -1 empties all four texts and makes them
// read-only. Unsaved edits are overwritten, so saveShown must come first.
void TTestCasesForm::showRow(int row)
{
    m_shown = row;
    const bool shown = row >= 0;
    const Row *r = shown ? &m_rows[static_cast<std::size_t>(row)] : nullptr;
    const bool readable = r && r->testCase.problem.empty();
    // Set before the texts are loaded, because showBytes restores whatever state it finds.
    InputText->setReadOnly(!readable);
    ExpectedText->setReadOnly(!readable);
    // Cleared first: a file that cannot be read leaves nothing of the
    // case shown before.
    for (TRichEdit *text : {InputText, ExpectedText, OutputText, ErrorText})
        showBytes(text, {});
    std::string problem;
    if (readable) {
        try {
            showBytes(InputText, kestova::readCaseFile(r->testCase.inputPath));
            // Without an expected file the text stays empty but editable, so typing in it can
            // create one.
            if (!r->testCase.expectedPath.empty())
                showBytes(ExpectedText, kestova::readCaseFile(r->testCase.expectedPath));
        } catch (const kestova::KvError &e) {
            // Changed since the folder was read: said, and nothing of it is
            // written back.
            problem = e.what();
            // The input may have loaded before the expected file failed, so both are emptied.
            // Empty, unmodified and read-only, they give saveShown nothing to write.
            for (TRichEdit *text : {InputText, ExpectedText}) {
                showBytes(text, {});
                text->setReadOnly(true);
            }
        }
    }
    showVerdict(row);
    // Comes after showVerdict, which sets the same label and would overwrite the message.
    if (!problem.empty())
        DetailLabel->setText(qs(problem));
}

// Refreshes the outputs, the detail and the marks but leaves the input and expected texts alone,
// so a case that ends while its texts are being edited does not disturb them.
void TTestCasesForm::showVerdict(int row)
{
    const Row *r = row >= 0 ? &m_rows[static_cast<std::size_t>(row)] : nullptr;
    // A program that could not be started has a run but no output worth showing; its judgement
    // still gives the detail.
    const bool ran = r && r->run && r->run->started;
    showBytes(OutputText, ran ? r->run->output : std::string());
    showBytes(ErrorText, ran ? r->run->error : std::string());
    ErrorText->parentWidget()->setVisible(ran && !r->run->error.empty());
    DetailLabel->setText(r ? qs(r->judgement.detail) : QString());
    // Loading the output above removed its marks; the expected text is not reloaded here, so its
    // old marks must be removed separately.
    ExpectedText->SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, static_cast<unsigned long>(differsMark));
    if (r && r->judgement.verdict == kestova::Verdict::WrongAnswer)
        markDifferences(*r);
}

void TTestCasesForm::markDifferences(const Row &row)
{
    const kestova::Comparison &c = row.judgement.comparison;
    for (const auto &[text, marks] : {std::pair{ExpectedText, &c.expectedMarks}, std::pair{OutputText, &c.actualMarks}})
        for (const std::size_t line : *marks)
            text->SendScintilla(QsciScintillaBase::SCI_MARKERADD, static_cast<unsigned long>(line),
                                static_cast<long>(differsMark));
    // The first differing line, in both, faces the user.
    const long line = static_cast<long>(c.line);
    // A side without marks has no differing line to show, so its view is not moved directly.
    if (!c.expectedMarks.empty())
        ExpectedText->ShowPlace(line, 0);
    if (!c.actualMarks.empty())
        OutputText->ShowPlace(line, 0);
}

// True means that nothing is left to lose, also when no case is shown. An exception inside the
// lambda skips its last line, so `saved` stays false and callers keep the case where it is.
bool TTestCasesForm::saveShown()
{
    if (m_shown < 0 || m_shown >= static_cast<int>(m_rows.size()))
        return true;
    bool saved = false;
    ::runCommand(m_prompts, [this, &saved] {
        kestova::TestCase &c = m_rows[static_cast<std::size_t>(m_shown)].testCase;
        // Such a case was shown with empty, read-only texts; writing them would destroy its files.
        if (!c.problem.empty()) {
            saved = true;
            return;
        }
        if (InputText->Modified()) {
            InputText->SaveToFile(qFileName(c.inputPath));
            // Cleared as soon as the input is written: if the expected output then fails, the next
            // try does not write the input again.
            InputText->SetModified(false);
        }
        // A case that has no expected output gets one once some is typed.
        if (ExpectedText->Modified() && (!c.expectedPath.empty() || ExpectedText->Length() > 0)) {
            const std::string path = c.expectedPath.empty() ? m_folder.path + "/" + c.name + ".out" : c.expectedPath;
            ExpectedText->SaveToFile(qFileName(path));
            // Recorded only after the write has succeeded, so the case never names a file that was
            // not written.
            c.expectedPath = path;
        }
        ExpectedText->SetModified(false);
        saved = true;
    });
    return saved;
}

// Without `expected`, only the .in file is written. The current case is saved first because
// readFolder at the end replaces the texts; when that save fails, nothing is created.
void TTestCasesForm::addCase(std::string_view input, std::optional<std::string_view> expected)
{
    if (!saveShown())
        return;
    if (!m_folder.problem.empty())
        throw kestova::KvError(m_folder.problem);
    // EEXIST counts as success: the folder may have been created since it was last read.
    if (!m_folder.exists && ::mkdir(m_folder.path.c_str(), 0777) != 0 && errno != EEXIST)
        throw kestova::KvError("Cannot create folder " + m_folder.path + ": " + std::strerror(errno));
    const std::string name = kestova::nextCaseName(m_folder);
    const std::string base = m_folder.path + "/" + name;
    // saveFile gives a true value on failure, not on success.
    if (kestova::saveFile(base + ".in", input))
        throw kestova::KvError("Cannot create file " + base + ".in");
    if (expected && kestova::saveFile(base + ".out", *expected))
        throw kestova::KvError("Cannot create file " + base + ".out");
    // Reading the folder again, instead of adding a row by hand, puts the new case in the folder's
    // own order and selects it by name.
    readFolder(name);
}

void TTestCasesForm::Add()
{
    addCase({}, std::nullopt);
    InputText->setFocus();
}

void TTestCasesForm::Remove()
{
    if (m_shown < 0)
        return;
    // A copy, so the files deleted are those named in the question, whatever happens to the rows
    // while it is open.
    const kestova::TestCase c = m_rows[static_cast<std::size_t>(m_shown)].testCase;
    QString files = qs(kestova::namePart(c.inputPath));
    if (!c.expectedPath.empty())
        files += QStringLiteral(" and ") + qs(kestova::namePart(c.expectedPath));
    if (!m_prompts.ask(QStringLiteral("Remove the case ") + qs(c.name) + QStringLiteral("?  ") + files +
                       QStringLiteral(" will be deleted.")))
        return;
    // A file already gone counts as deleted, so a case whose files were removed elsewhere can
    // still be taken off the list.
    for (const std::string &path : {c.inputPath, c.expectedPath})
        if (!path.empty() && ::unlink(path.c_str()) != 0 && errno != ENOENT)
            throw kestova::KvError("Cannot delete " + path + ": " + std::strerror(errno));
    // Its texts are gone with it, edited or not.
    InputText->SetModified(false);
    ExpectedText->SetModified(false);
    readFolder();
}

// Null once the editor has gone, or when it has no run window.
TRunOutForm *TTestCasesForm::lastRun() const
{
    return m_editor ? m_editor->Latest<TRunOutForm>() : nullptr;
}

void TTestCasesForm::AddFromLastRun()
{
    const TRunOutForm *run = lastRun();
    // Checked again although the button is disabled in these cases, since a run may have started
    // or gone since the buttons were last updated.
    if (!run || run->Running())
        return;
    const kestova::OutputText &text = run->Text();
    // Offsets count from the program's first byte, as the echoes do.
    if (text.firstOffset() > 0) {
        m_prompts.message(QStringLiteral("The run's earlier output was dropped, so it cannot become a test case."));
        return;
    }
    addCase(run->TypedInput(),
            kestova::standardOutputOf(text.bytes(), text.errorRuns(0, text.endOffset()), run->Echoes()));
}

// Sets each button from the present state, and also moves the RunEnded connection to the newest
// run window. Call it after anything that changes the rows, the case shown or whether a run is
// going on.
void TTestCasesForm::updateButtons()
{
    const bool idle = !Running();
    const bool caseShown = m_shown >= 0 && m_rows[static_cast<std::size_t>(m_shown)].testCase.problem.empty();
    const bool anyRunnable = std::any_of(m_rows.begin(), m_rows.end(), [](const Row &r) { return r.testCase.problem.empty(); });
    TRunOutForm *run = lastRun();
    if (run != m_watchedRun) {
        // The old window's connection is dropped first, so only the newest run is followed;
        // m_watchedRun is already null if that window was closed.
        if (m_watchedRun)
            disconnect(m_watchedRun, nullptr, this, nullptr);
        m_watchedRun = run;
        if (run)
            connect(run, &TRunOutForm::RunEnded, this, &TTestCasesForm::updateButtons);
    }
    RunAllBtn->setEnabled(idle && anyRunnable);
    RunBtn->setEnabled(idle && caseShown);
    AddBtn->setEnabled(idle && m_folder.problem.empty());
    // Needs no readable case, unlike Run: one with a problem can still be removed.
    RemoveBtn->setEnabled(idle && m_shown >= 0);
    AddFromLastRunBtn->setEnabled(idle && m_folder.problem.empty() && run && !run->Running());
}

// A folder problem comes first, then the progress of a run, then the verdicts of all rows. Cases
// that start could not read are not in m_runRows: of 10 chosen with 1 unreadable, the text counts
// up to 9.
void TTestCasesForm::updateSummary()
{
    if (!m_folder.problem.empty()) {
        SummaryLabel->setText(qs(m_folder.problem));
        return;
    }
    if (Running()) {
        SummaryLabel->setText(QStringLiteral("running: %1 of %2 done").arg(m_runEnded).arg(m_runRows.size()));
        return;
    }
    std::vector<kestova::Verdict> verdicts;
    verdicts.reserve(m_rows.size());
    for (const Row &row : m_rows)
        verdicts.push_back(row.judgement.verdict);
    SummaryLabel->setText(qs(kestova::summaryText(verdicts)));
}

void TTestCasesForm::RunAll()
{
    std::vector<int> rows;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].testCase.problem.empty())
            rows.push_back(static_cast<int>(i));
    runRows(std::move(rows));
}

void TTestCasesForm::RunSelected()
{
    if (m_shown >= 0 && m_rows[static_cast<std::size_t>(m_shown)].testCase.problem.empty())
        runRows({m_shown});
}

// Saves, marks the rows and asks for the compile; the run itself begins in start, when the build
// hook calls back. Saving comes first because start reads the cases from their files, not from the
// editors.
void TTestCasesForm::runRows(std::vector<int> rows)
{
    if (Running() || !saveShown())
        return;
    if (rows.empty()) {
        updateSummary();
        return;
    }
    // Marked as running until the compile has had its say, so nothing
    // starts a second run meanwhile.
    for (const int row : rows)
        m_rows[static_cast<std::size_t>(row)].judgement.text = "Waiting";
    fillTable();
    RunAllBtn->setEnabled(false);
    RunBtn->setEnabled(false);
    // The hook may call back after the window was closed, so both callbacks test this pointer
    // before touching anything.
    QPointer<TTestCasesForm> self(this);
    const auto failed = [self, rows] {
        if (!self)
            return;
        for (const int row : rows) {
            self->m_rows[static_cast<std::size_t>(row)].judgement =
                kestova::notRun("The compile failed: its output window says why.");
            // The output of an earlier run is dropped too, or it would stand beside a verdict that
            // says the case was not run.
            self->m_rows[static_cast<std::size_t>(row)].run.reset();
        }
        self->fillTable();
        self->showVerdict(self->m_shown);
        self->updateSummary();
        self->updateButtons();
    };
    try {
        m_hooks.build([self, rows, failed] {
            if (!self)
                return;
            try {
                self->start(rows);
            } catch (...) {
                // Takes the rows out of "Waiting" before the error goes on to the caller. If build
                // passes that error on, the outer handler calls failed again, which sets the same
                // values.
                failed();
                throw;
            }
        }, failed);
    } catch (...) {
        failed();
        throw;
    }
}

// Builds three lists in step: inputs, m_runExpected and m_runRows share the runner's index. With
// rows 0, 1 and 2 chosen and row 1 unreadable, m_runRows is {0, 2}, so the runner's index 1 means
// row 2.
void TTestCasesForm::start(std::vector<int> rows)
{
    // Tested again because runRows looked before the compile, and another run may have begun
    // since.
    if (Running())
        return;
    const kestova::RunPlan plan = m_hooks.plan();
    std::vector<std::string> inputs;
    m_runRows.clear();
    m_runExpected.clear();
    for (const int row : rows) {
        Row &r = m_rows[static_cast<std::size_t>(row)];
        try {
            // Both files are read before either is added to a list; a failure on the second would
            // otherwise leave the lists out of step.
            std::string input = kestova::readCaseFile(r.testCase.inputPath);
            std::optional<std::string> expected;
            if (!r.testCase.expectedPath.empty())
                expected = kestova::readCaseFile(r.testCase.expectedPath);
            inputs.push_back(std::move(input));
            m_runExpected.push_back(std::move(expected));
        } catch (const kestova::KvError &e) {
            r.judgement = kestova::unreadable(e.what());
            r.run.reset();
            continue;
        }
        r.judgement.text = "Running";
        m_runRows.push_back(row);
    }
    m_runEnded = 0;
    fillTable();
    // No runner is created for an empty list, so Running() stays false and RunningChanged is not
    // emitted.
    if (m_runRows.empty()) {
        updateSummary();
        updateButtons();
        return;
    }
    kestova::CaseRunner::Options options;
    options.argv = plan.argv;
    options.workingDirectory = plan.workingDirectory;
    options.timeLimit = std::chrono::seconds(TimeLimitEdit->value());
    // The runner calls on its own thread, through a relay that lives until
    // its last call has been delivered: this window may go first (see the
    // destructor). Calls to one receiver are delivered in the order made.
    auto *relay = new TRunRelay(this);
    // Calls are queued to the main thread, so even a case that ends before this assignment is
    // finished is handled only after start has returned and m_runner is set.
    m_runner = std::make_unique<kestova::CaseRunner>(
        std::move(options), std::move(inputs),
        [relay](std::size_t index, kestova::CaseRun run) {
            QMetaObject::invokeMethod(
                relay,
                [relay, index, run = std::move(run)]() mutable {
                    if (relay->window)
                        relay->window->caseEnded(index, std::move(run));
                },
                Qt::QueuedConnection);
        },
        [relay] {
            QMetaObject::invokeMethod(
                relay,
                [relay] {
                    if (relay->window)
                        relay->window->allEnded();
                    // Outside the test above, so the relay is deleted whether or not the window
                    // still exists.
                    relay->deleteLater();
                },
                Qt::QueuedConnection);
        });
    updateSummary();
    // Also disables Add, Remove and Add from Last Run: m_runRows holds row numbers, and reading
    // the folder during a run would make them point at other cases.
    updateButtons();
    emit RunningChanged();
}

// Runs on the main thread, once for each result delivered. It updates only its own table row, and
// reloads the output texts only when that case is the one shown.
void TTestCasesForm::caseEnded(std::size_t index, kestova::CaseRun run)
{
    if (index >= m_runRows.size())
        return;
    const int row = m_runRows[index];
    Row &r = m_rows[static_cast<std::size_t>(row)];
    // Compared with the expected output read at the start, so later edits do not count, but by the
    // Exact switch as it stands now. Judged before the run is moved into the row.
    r.judgement = kestova::judge(run, m_runExpected[index], ExactBox->isChecked());
    r.run = std::move(run);
    ++m_runEnded;
    CasesTable->item(row, 1)->setText(qs(r.judgement.text));
    CasesTable->item(row, 2)->setText(r.run->started ? QString::number(r.run->took.count()) + QStringLiteral(" ms")
                                                     : QString());
    if (row == m_shown)
        showVerdict(row);
    updateSummary();
}

void TTestCasesForm::allEnded()
{
    // Reset first, because Running() tests this pointer and the summary, the buttons and the
    // listeners below all ask it.
    m_runner.reset();
    m_runExpected.clear();
    updateSummary();
    updateButtons();
    emit RunningChanged();
}

// Only asks for the end: Running() stays true until allEnded has been delivered.
void TTestCasesForm::Stop()
{
    if (m_runner)
        m_runner->stop();
}

// Stops a run, waits for it, then saves. If the cases outlast the wait, closing goes on and the
// destructor hands the runner to its own thread.
bool TTestCasesForm::CloseQuery()
{
    // Programs that ignore SIGTERM are seen to their end, as at Exit.
    if (Running()) {
        Stop();
        const QDeadlineTimer deadline(std::chrono::seconds(5));
        // Events must be processed while waiting: allEnded arrives as a queued call on this very
        // thread, so a plain sleep would never see Running() turn false.
        while (Running() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    if (saveShown())
        return true;
    // Yes closes the window and gives up the edits; no keeps it open with the texts as they are.
    return m_prompts.ask(QStringLiteral("The test case could not be saved.  Close anyway?"));
}
