#pragma once
#include "editor/ui/DocumentWindow.h"
#include "run/runplan.h"
#include "testcases/caserunner.h"
#include "testcases/testfolder.h"
#include "testcases/testsettings.h"
#include "testcases/verdict.h"

#include <QElapsedTimer>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TMDIChild;
class TRichEdit;
class TRunOutForm;

// The Test Cases window of one Java source: the cases in the folder beside
// it, each with its input, expected output, the output of its last run and
// its verdict; Run All runs them all in parallel.
class TTestCasesForm : public TDocumentWindow {
    Q_OBJECT
public:
    // What the window asks of the frame, which compiles and plans runs.
    struct Hooks {
        // The run plan of the source, as Run in Output Window plans it.
        std::function<kestova::RunPlan()> plan;
        // Compiles the source when its class is missing or older, as the
        // Compile command does, then calls `ready`; `failed` when the
        // compile failed or the user cancelled it.
        std::function<void(std::function<void()> ready, std::function<void()> failed)> build;
        // The user changed the time limit or the Exact switch.
        std::function<void(const kestova::TestSettings &)> settingsChanged;
    };

    // Captioned "Test Cases - NAME", for the source of `editor`, and goes
    // with it. Reads the cases folder at once; belongs to no MDI area yet.
    TTestCasesForm(Prompts &prompts, TMDIChild *editor, const kestova::TestSettings &settings, Hooks hooks);
    ~TTestCasesForm() override;

    // The window of the source of `editor`, among `windows`; none when it has none.
    static TTestCasesForm *Of(const TMDIChild *editor, const QList<TDocumentWindow *> &windows);
    TMDIChild *Editor() const;
    const std::string &Folder() const { return m_folder.path; }

    QTableWidget *CasesTable;
    TRichEdit *InputText;    // the window's RichEdit1, shown as the input
    TRichEdit *ExpectedText;
    TRichEdit *OutputText;   // read-only: standard output of the last run
    TRichEdit *ErrorText;    // read-only: standard error, under the output; hidden while empty
    QPushButton *RunAllBtn, *RunBtn, *AddBtn, *RemoveBtn, *AddFromLastRunBtn;
    QCheckBox *ExactBox;
    QSpinBox *TimeLimitEdit; // seconds
    QLabel *SummaryLabel;
    QLabel *DetailLabel; // where the selected case went wrong

    // Saves what was edited, compiles when needed, and runs every case, or
    // the selected one.
    void RunAll();
    void RunSelected();
    // Stops the cases that run; those waiting never start.
    void Stop();
    bool Running() const { return m_runner != nullptr; }
    // Saves what was edited; a running set of cases is stopped and seen to
    // its end first. Refuses when the texts cannot be saved.
    bool CloseQuery() override;

signals:
    // A run of cases started or ended.
    void RunningChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Row {
        kestova::TestCase testCase;
        kestova::Judgement judgement;
        std::optional<kestova::CaseRun> run;
    };

    QWidget *createButtons(QWidget *parent);
    void createTexts(QWidget *parent);
    void readFolder(const std::string &select = {});
    void fillTable();
    void showRow(int row);
    void showVerdict(int row);
    void markDifferences(const Row &row);
    // Writes the edited texts of the case shown; false, said, when it failed.
    bool saveShown();
    // Saves, makes sure the folder exists, and writes a new case's files.
    void addCase(std::string_view input, std::optional<std::string_view> expected);
    void Add();
    void Remove();
    void AddFromLastRun();
    void updateButtons();
    void updateSummary();
    void start(std::vector<int> rows);
    void runRows(std::vector<int> rows);
    void caseEnded(std::size_t index, kestova::CaseRun run);
    void allEnded();
    kestova::TestSettings settings() const;
    TRunOutForm *lastRun() const;

    Prompts &m_prompts;
    QPointer<TMDIChild> m_editor;
    Hooks m_hooks;
    kestova::TestFolder m_folder;
    std::vector<Row> m_rows;
    int m_shown = -1; // the row whose texts are shown
    // The rows of the run going on, by the runner's index; their expected outputs.
    std::vector<int> m_runRows;
    std::vector<std::optional<std::string>> m_runExpected;
    std::size_t m_runEnded = 0;
    std::unique_ptr<kestova::CaseRunner> m_runner; // calls back on its own thread
    QPointer<TRunOutForm> m_watchedRun; // the run window whose end enables Add from Last Run
    QPointer<QWidget> m_area;           // the MDI area's viewport, whose children are followed
};
