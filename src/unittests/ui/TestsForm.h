#pragma once
#include "diagnostics/diagnostic.h"
#include "editor/ui/OutputWindow.h"
#include "unittests/junitrun.h"
#include "unittests/testreport.h"

#include <QPointer>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TJobLink;
class TOutputView;

// The results of one JUnit run, captioned "Tests - NAME": a tree of the
// classes and their tests (failed ones first), a summary line, and for the
// selected failure its message, its expected and actual values side by side
// with the first difference marked, and its stack trace, whose frames in
// the program's sources lead there. What the tests print is shown under
// the tree, as a run window shows a program's output.
class TTestsForm : public TOutputWindow {
    Q_OBJECT
public:
    // The window belongs to no MDI area yet; the caller adds it. It goes
    // with `owner` when that is destroyed.
    TTestsForm(Prompts &prompts, QMdiSubWindow *owner, const QString &name);
    ~TTestsForm() override;

    const QString TestsName;

    QLabel *SummaryLabel;
    QTreeWidget *ResultsTree;
    QLabel *MessageLabel;
    QPlainTextEdit *ExpectedText;
    QPlainTextEdit *ActualText;
    QLabel *DifferenceLabel;
    // The selected failure's stack trace; a new view for each failure.
    TOutputView *TraceView = nullptr;
    TOutputView *ConsoleView; // what the tests printed

    // Starts the launcher, its report going to a directory of its own.
    // Throws KvError with the user's message when it cannot start.
    void Start(kestova::JUnitPlan plan);
    // Says why no test runs, in the summary line, and shows nothing else.
    void ShowProblem(const QString &line);
    // Shows a report as a finished run does.
    void ShowReport(kestova::TestReport report);

    bool Running() const override;
    void Stop() override;
    bool Busy() const override { return false; }
    // While the tests run, asks whether to stop them.
    bool CloseQuery() override;

signals:
    void RunEnded();
    // The user asked to go to a place in a source (a failed test, a frame).
    void SourceWanted(const kestova::Diagnostic &place);

private:
    QWidget *createDetails(QWidget *parent);
    void Ended(const kestova::ExitStatus &status);
    void fillTree();
    void showSelected();
    void showTrace(const kestova::TestResult &test);
    void markDifference(const kestova::TestResult &test);
    void openFailure(QTreeWidgetItem *item);
    const kestova::TestResult *testOf(const QTreeWidgetItem *item) const;

    Prompts &m_prompts;
    QPointer<TJobLink> m_link;
    QWidget *m_details;
    bool m_stopAsked = false;
    std::shared_ptr<kestova::PrivateDirectory> m_reports; // the running launcher's, until it has ended
    std::string m_sourceDirectory;
    std::vector<std::string> m_sourceRoots;
    kestova::TestReport m_report;
};
