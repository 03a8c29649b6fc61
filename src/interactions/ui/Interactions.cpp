/*
 * Runs the Interactions window: what is typed goes to a helper process as frames, and the frames
 * that come back drive the transcript, the history, the Stop button and the completion list.
 * Submit sends an "eval" under a new id and leaves the text in the field; received clears the
 * field on "accepted" with that id, or adds a line to it on "unfinished". From "accepted" until
 * "done" the window counts as running, and Submit then sends the field's text as input for the
 * snippet. A new helper gets a "reset" with class path and sources before it gets a snippet.
 */
#include "interactions/ui/Interactions.h"

#include "base/errors.h"
#include "interactions/completion.h"
#include "interactions/helper.h"
#include "interactions/transcript.h"
#include "output/ui/OutputView.h"
#include "output/ui/PaintPacer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString caption = QStringLiteral("Interactions");
const QString waitingCaption = QStringLiteral("Interactions - waiting for input");

} // namespace

TInteractionsInput::TInteractionsInput(QWidget *parent) : TRichEdit(parent)
{
    // Named as a Java source, so that it is coloured as one.
    SetLanguageFor(QStringLiteral("Interactions.java"));
}

void TInteractionsInput::NewLine()
{
    // Goes straight to the base class: through this class's own keyPressEvent a plain Return would
    // emit Submitted instead of breaking the line.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    TRichEdit::keyPressEvent(&enter);
}

std::string TInteractionsInput::Text() const
{
    return std::string(Bytes());
}

std::string TInteractionsInput::TextBeforeCaret() const
{
    // Scintilla counts positions in bytes, so the caret can cut the UTF-8 text directly.
    const auto caret = static_cast<std::size_t>(SendScintilla(SCI_GETCURRENTPOS));
    return std::string(Bytes().substr(0, caret));
}

void TInteractionsInput::SetText(const std::string &text)
{
    ReplaceRange(0, Length(), text);
    // With the caret on the last line, Down walks on at once; in an entry of several lines, Up
    // first climbs to the first line.
    SendScintilla(SCI_DOCUMENTEND);
}

bool TInteractionsInput::event(QEvent *e)
{
    // The field's own editing keys act on it, not the menu items bound to
    // them (those act on the transcript).
    if (e->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(e);
        for (auto standard : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
                              QKeySequence::Redo, QKeySequence::SelectAll})
            if (key->matches(standard)) {
                // Accepting the override makes Qt deliver the key to this field as an ordinary key
                // press instead of triggering the shortcut.
                e->accept();
                return true;
            }
    }
    return TRichEdit::event(e);
}

void TInteractionsInput::keyPressEvent(QKeyEvent *e)
{
    // Without this, Enter on the keypad would carry a modifier and miss the comparisons with
    // NoModifier below.
    const auto modifiers = e->modifiers() & ~Qt::KeypadModifier;
    const int key = e->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // The open list comes first, or Enter would submit and Up and Down would walk the history.
    // With a modifier the keys keep their usual meaning, so Shift+Enter still breaks the line.
    if (listShown && modifiers == Qt::NoModifier &&
        (enter || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Escape || key == Qt::Key_Tab)) {
        emit ListKey(key);
        return;
    }
    // A field of one line is at its first and last line at once, so both Up and Down walk the
    // history there.
    const long line = LineAt(SendScintilla(SCI_GETCURRENTPOS));
    if (enter && modifiers == Qt::ShiftModifier) {
        NewLine();
    } else if (enter && modifiers == Qt::NoModifier) {
        emit Submitted();
    } else if (key == Qt::Key_Up && modifiers == Qt::NoModifier && line == 0) {
        emit HistoryBack();
    } else if (key == Qt::Key_Down && modifiers == Qt::NoModifier && line == LineAt(Length())) {
        emit HistoryForward();
    } else if (key == Qt::Key_Space && modifiers == Qt::ControlModifier) {
        emit CompletionAsked();
    } else if (key == Qt::Key_Tab && modifiers == Qt::NoModifier && !TextBeforeCaret().empty() &&
               std::string_view(" \t\n\r").find(TextBeforeCaret().back()) == std::string_view::npos) {
        // After a word or a dot Tab completes; at a line's start it indents.
        emit CompletionAsked();
    } else {
        TRichEdit::keyPressEvent(e);
    }
}

TInteractions::TInteractions(Prompts &prompts, Setup setup)
    : TDocumentWindow(prompts), m_setup(std::move(setup)),
      m_link({
          [this](const kestova::Frame &frame) { received(frame); },
          [this](std::string_view bytes) { showText(bytes, true); },
          [this](const std::string &damage) {
              showText("The engine's helper sent " + damage + "; it is ended.\n", true);
              endHelper();
          },
          [this](const kestova::ExitStatus &status) { helperEnded(status); },
      })
{
    setObjectName(QStringLiteral("InteractionsForm"));
    Transcript = new TOutputView(widget());
    Transcript->setObjectName(QStringLiteral("Transcript"));
    Transcript->SetEditorFont(RichEdit1->EditorFont());
    m_pacer = new TPaintPacer(Transcript);
    ShowTextIn(*Transcript);
    connect(Transcript, &TOutputView::CaretMoved, this, [this] {
        const auto [line, column] = Transcript->CaretLineColumn();
        ShowCaretPos(line, column);
    });
    // Set after the caption: the window's captions change, the transcript's name does not.
    setWindowTitle(caption);
    Transcript->setAccessibleName(QStringLiteral("Transcript"));
    setFont(RichEdit1->EditorFont());
    createInputRow();
    m_historyPath = kestova::History::defaultPath();
    m_history.load(m_historyPath);
    // Comes last: even a failed start writes to the transcript through the pacer, and the frames
    // of a good one use Input and the buttons.
    startHelper();
}

TInteractions::~TInteractions()
{
    // The frame may be going too: nobody is told of the running state now.
    blockSignals(true);
    endHelper();
}

void TInteractions::createInputRow()
{
    auto *row = new QWidget(widget());
    row->setObjectName(QStringLiteral("InputPanel"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 2, 2, 2);
    Input = new TInteractionsInput(row);
    Input->setObjectName(QStringLiteral("Input"));
    Input->setAccessibleName(QStringLiteral("Input"));
    Input->setAccessibleDescription(QStringLiteral(
        "Enter evaluates a complete snippet and adds a line to an unfinished one; Shift+Enter adds a line; "
        "Up and Down walk the earlier inputs; Tab completes"));
    Input->SetEditorFont(RichEdit1->EditorFont());
    Input->setMinimumHeight(5 * QFontMetrics(Input->ShownFont()).lineSpacing());
    Input->setMaximumHeight(10 * QFontMetrics(Input->ShownFont()).lineSpacing());
    auto *buttons = new QVBoxLayout;
    StopBtn = new QPushButton(QStringLiteral("&Stop"), row);
    StopBtn->setObjectName(QStringLiteral("StopBtn"));
    StopBtn->setAccessibleName(QStringLiteral("Stop"));
    StopBtn->setAutoDefault(false);
    StopBtn->setEnabled(false);
    ResetBtn = new QPushButton(QStringLiteral("&Reset"), row);
    ResetBtn->setObjectName(QStringLiteral("ResetBtn"));
    ResetBtn->setAccessibleName(QStringLiteral("Reset"));
    ResetBtn->setAutoDefault(false);
    buttons->addWidget(StopBtn);
    buttons->addWidget(ResetBtn);
    buttons->addStretch();
    layout->addWidget(Input, 1);
    layout->addLayout(buttons);
    // Under the transcript, above the status bar.
    static_cast<QVBoxLayout *>(widget()->layout())->insertWidget(1, row);

    Completions = new QListWidget(widget());
    Completions->setObjectName(QStringLiteral("Completions"));
    Completions->setAccessibleName(QStringLiteral("Completions"));
    // The focus stays in Input, so typing goes on while the list shows; Input passes the list's
    // keys on through ListKey.
    Completions->setFocusPolicy(Qt::NoFocus);
    // One line of text each: laid out from the first, not item by item.
    Completions->setUniformItemSizes(true);
    Completions->hide();

    connect(Input, &TInteractionsInput::Submitted, this, &TInteractions::Submit);
    connect(Input, &TInteractionsInput::HistoryBack, this, [this] { WalkHistory(true); });
    connect(Input, &TInteractionsInput::HistoryForward, this, [this] { WalkHistory(false); });
    connect(Input, &TInteractionsInput::CompletionAsked, this, &TInteractions::AskCompletion);
    connect(Input, &TInteractionsInput::ListKey, this, &TInteractions::ListKey);
    // A change of the text, whether typed or set by the window, makes the shown candidates
    // outdated.
    connect(Input, &QsciScintilla::textChanged, this, &TInteractions::CloseList);
    connect(Completions, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { Complete(item->text().toStdString()); });
    connect(StopBtn, &QPushButton::clicked, this, &TInteractions::Stop);
    connect(ResetBtn, &QPushButton::clicked, this, &TInteractions::Reset);
    Input->setFocus();
}

pid_t TInteractions::HelperPid() const
{
    return m_link.Pid();
}

bool TInteractions::startHelper()
{
    // Ends an earlier helper first, so that its pending input and running state do not carry over
    // to the new one.
    endHelper();
    // A "fatal" of the previous helper must not silence the message when this one ends.
    m_helperFailed = false;
    // Stands in the message when m_setup.java throws before it gives a path.
    std::string java = "java";
    try {
        java = m_setup.java();
    } catch (const kestova::KvError &e) {
        showText(kestova::helperFailedText(java, e.what()), true);
        return false;
    }
    const std::string programDirectory = QCoreApplication::applicationDirPath().toStdString();
    const auto jar = kestova::findHelperJar(programDirectory, KESTOVA_BUILD_SHARE_DIR);
    if (!jar) {
        // Two places a and b read as "no a nor b" in the message.
        std::string places;
        for (const auto &place : kestova::helperJarPlaces(programDirectory, KESTOVA_BUILD_SHARE_DIR))
            places += (places.empty() ? "" : " nor ") + place;
        showText(kestova::helperFailedText(java, "its helper is not installed: no " + places), true);
        return false;
    }
    try {
        m_link.Start(kestova::helperCommand(java, *jar));
    } catch (const kestova::KvError &) {
        showText(kestova::helperFailedText(java, "it could not be started"), true);
        return false;
    }
    // Kept for a "fatal" frame, whose message names the java that was started.
    m_java = java;
    sendReset();
    return true;
}

void TInteractions::endHelper()
{
    // Its group ends with it, taking the engine's JVM along.
    m_link.End();
    // An input not yet accepted is still in the field, as only "accepted" clears it, so the user
    // can submit it again.
    m_pendingId.reset();
    setRunning(false);
}

void TInteractions::send(kestova::Frame frame)
{
    m_link.Send(frame);
}

void TInteractions::sendReset()
{
    // Remembered as sent, since ProgramCompiled compares against the path the engine has, not the
    // one the setup would give by then.
    m_classPath = m_setup.classPath();
    // The first field is the class path, and each further field is one source.
    kestova::Frame reset{"reset", {m_classPath}};
    // The function may be unset, and calling an empty std::function throws.
    if (m_setup.sources)
        for (auto &source : m_setup.sources())
            reset.fields.push_back(std::move(source));
    send(std::move(reset));
}

void TInteractions::helperEnded(const kestova::ExitStatus &status)
{
    // The process is already gone, so only the window's state is put right here; Submit starts the
    // next helper when it is needed.
    m_pendingId.reset();
    setRunning(false);
    // After "fatal" the reason is already in the transcript, and a second message would only
    // repeat the failure.
    if (!m_helperFailed)
        showText(kestova::helperEndedText(status.signaled, status.code), true);
}

void TInteractions::received(const kestova::Frame &f)
{
    if (f.name == "fatal") {
        m_helperFailed = true;
        showText(kestova::helperFailedText(m_java, f.field(0)), true);
    } else if (f.name == "unfinished") {
        // An empty m_pendingId equals no string, so an answer to an input that is no longer
        // pending changes nothing.
        if (m_pendingId == f.field(0)) {
            m_pendingId.reset();
            Input->NewLine();
        }
    } else if (f.name == "accepted") {
        // This also returns when nothing is pending, which keeps a late answer from clearing the
        // field or setting the running state.
        if (m_pendingId != f.field(0))
            return;
        m_pendingId.reset();
        // Echoed before the frames that follow are handled, so that the snippet's output stands
        // below its input.
        showText(kestova::echoedInput(m_pendingText));
        m_history.add(m_pendingText);
        // The history is saved with each accepted input. A failure is only reported; the snippet
        // runs on and the entry stays in memory.
        if (const auto error = m_history.save(m_historyPath))
            showText("The history could not be saved in " + m_historyPath + ": " + error.message() + "\n", true);
        Input->SetText({});
        setRunning(true);
    } else if (f.name == "done") {
        setRunning(false);
    } else if (f.name == "input-wanted") {
        setWaiting(true);
    } else if (f.name == "completions") {
        ShowCompletions(f);
    } else if (auto shown = kestova::shownFor(f)) {
        showText(shown->text, shown->error);
    }
}

void TInteractions::showText(std::string_view text, bool error)
{
    m_pacer->Hold();
    Transcript->Append(text, error);
}

void TInteractions::setRunning(bool running)
{
    // Done before the early return, so that the waiting caption goes even when the running state
    // does not change.
    setWaiting(false);
    if (m_running == running)
        return;
    m_running = running;
    StopBtn->setEnabled(running);
    // Emitted only on a real change; listeners can read Running() at once, as the member is
    // already set.
    emit RunningChanged();
}

void TInteractions::setWaiting(bool waiting)
{
    setWindowTitle(waiting ? waitingCaption : caption);
}

void TInteractions::Submit()
{
    CloseList();
    const std::string text = Input->Text();
    if (m_running) {
        // A line for the snippet that runs, shown as a terminal echoes it.
        const std::string line = text + "\n";
        showText(line);
        // Carries no id and is not added to the history. An empty field still sends a bare line
        // break, which a program may be waiting for.
        send({"input", {line}});
        Input->SetText({});
        // The plain caption stays until the next "input-wanted" arrives.
        setWaiting(false);
        return;
    }
    // One input at a time: a second Enter before the answer would overwrite m_pendingId and
    // m_pendingText. An input of nothing but blanks is ignored too.
    if (m_pendingId || text.find_first_not_of(" \t\r\n") == std::string::npos)
        return;
    // Exactly 262144 bytes still pass. A longer text stays in the field to be shortened.
    if (text.size() > kestova::maxInputBytes) {
        showText(kestova::inputTooLongText(text.size()), true);
        return;
    }
    // A helper that ended is replaced now, at the next input.
    if (!m_link.Running() && !startHelper())
        return;
    // The reset owed since ProgramCompiled goes out ahead of the "eval", so that the snippet is
    // evaluated after it.
    if (m_resetWanted) {
        m_resetWanted = false;
        sendReset();
        showText(kestova::resetAfterCompile);
    }
    // Set before sending, so that the answer finds it. Completions draw on the same counter with a
    // "c" in front, as in 1, c2, 3, so the two kinds of id cannot be confused.
    m_pendingId = std::to_string(++m_nextId);
    m_pendingText = text;
    send({"eval", {*m_pendingId, text}});
}

void TInteractions::Stop()
{
    // The window stays in the running state until "done" arrives or the helper ends.
    send({"stop", {}});
}

void TInteractions::Reset()
{
    CloseList();
    // Both ways below send a reset, which settles the one a compile asked for.
    m_resetWanted = false;
    // A snippet that runs holds the helper: a new one comes sooner.
    if (m_running || !m_link.Running()) {
        // startHelper has already said why it failed, so no new engine is announced.
        if (!startHelper())
            return;
    } else {
        sendReset();
    }
    showText(kestova::resetByUser);
}

void TInteractions::ProgramCompiled(const std::string &classDirectory)
{
    // Only noted here: several compiles in a row cost one reset, and a running snippet is not
    // disturbed.
    if (kestova::onClassPath(m_classPath, classDirectory))
        m_resetWanted = true;
}

void TInteractions::AskCompletion()
{
    // While a snippet runs, the field holds input for it and not Java to complete. A helper that
    // has ended is not restarted for this.
    if (!m_link.Running() || m_running)
        return;
    // Each request replaces the id, so only the answer to the latest one is shown.
    m_completionId = "c" + std::to_string(++m_nextId);
    m_completionText = Input->TextBeforeCaret();
    send({"complete", {m_completionId, m_completionText}});
}

void TInteractions::ShowCompletions(const kestova::Frame &f)
{
    // Typing on since it was asked for makes the answer stale.
    if (f.field(0) != m_completionId || Input->TextBeforeCaret() != m_completionText)
        return;
    // The part of the name already typed, which Complete replaces. The candidates start at the
    // third field.
    m_partial = f.field(1);
    // The size is checked first, as begin() + 2 would run past the end of a shorter frame.
    const auto candidates =
        kestova::uniqueCandidates(f.fields.size() > 2 ? std::vector<std::string>(f.fields.begin() + 2, f.fields.end())
                                                       : std::vector<std::string>());
    if (candidates.empty()) {
        QApplication::beep();
        return;
    }
    // A sole candidate goes in at once, with no list to choose from.
    if (candidates.size() == 1) {
        Complete(candidates.front());
        return;
    }
    // Filled at once, and as wide as its widest item, found by the font's
    // measure: asking the list for the width of each item cost as much again.
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(candidates.size()));
    const QFontMetrics metrics(Completions->font());
    // Starts below zero so that the first candidate is taken even if it measures 0.
    int widest = 0, widestWidth = -1;
    for (const auto &c : candidates) {
        shown << QString::fromStdString(c);
        if (const int width = metrics.horizontalAdvance(shown.back()); width > widestWidth) {
            widest = static_cast<int>(shown.size()) - 1;
            widestWidth = width;
        }
    }
    Completions->clear();
    Completions->addItems(shown);
    // With a row selected from the start, Enter or Tab has something to take.
    Completions->setCurrentRow(0);
    const long long caret = Input->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const QPoint at(static_cast<int>(Input->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, caret)),
                    static_cast<int>(Input->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, caret)));
    // At most eight rows show and the rest scroll. Three rows of 18 pixels make the list 58 high.
    const int rows = std::min(8, Completions->count());
    const QSize item = Completions->sizeHintForIndex(Completions->model()->index(widest, 0));
    Completions->resize(std::max(160, item.width() + 24), rows * item.height() + 4);
    // Above the caret's line: the input sits at the window's foot.
    const QPoint place = Input->viewport()->mapTo(widget(), at) - QPoint(0, Completions->height());
    // Kept from leaving the window at the left or the top.
    Completions->move(std::max(0, place.x()), std::max(0, place.y()));
    Completions->show();
    Completions->raise();
    // From here on Input hands the list's keys over, until CloseList takes this back.
    Input->listShown = true;
}

void TInteractions::Complete(const std::string &candidate)
{
    CloseList();
    const long long caret = Input->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // Positions and sizes are both in bytes. After "System.out.pri" the caret is at 14 and the
    // partial name has 3 bytes, so "println" replaces 11 to 14 and the caret ends at 18.
    const long long start = std::max<long long>(0, caret - static_cast<long long>(m_partial.size()));
    Input->ReplaceRange(start, caret, candidate);
    Input->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(start) + candidate.size());
}

void TInteractions::ListKey(int key)
{
    const int row = Completions->currentRow();
    switch (key) {
    // The selection stops at the first and last row and does not wrap round.
    case Qt::Key_Up: Completions->setCurrentRow(std::max(0, row - 1)); break;
    case Qt::Key_Down: Completions->setCurrentRow(std::min(Completions->count() - 1, row + 1)); break;
    case Qt::Key_Escape: CloseList(); break;
    // Enter and Tab arrive here. Without a current item nothing is inserted and the list stays
    // open.
    default:
        if (QListWidgetItem *item = Completions->currentItem())
            Complete(item->text().toStdString());
    }
}

void TInteractions::CloseList()
{
    // Both must change together: with the flag left on, Enter, Up and Down would go to a hidden
    // list.
    Completions->hide();
    Input->listShown = false;
}

void TInteractions::WalkHistory(bool back)
{
    // With no step left the field keeps its text. A step back passes the whole text along, so that
    // the history can keep it as the draft.
    if (const auto entry = back ? m_history.back(Input->Text()) : m_history.forward())
        Input->SetText(*entry);
}
