#pragma once
#include "diagnostics/messagestore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <map>
#include <string>
#include <vector>

class TDiagnosticList;
class TDocumentWindow;

// Which messages mark which file, by the file's name: an editor of a file
// finds its marks here, whether it was open when they came or opened later,
// so whoever has messages never looks for the editors they belong in. A
// file's marks are those of the latest list that had messages about it.
class TMarkRegistry : public QObject {
public:
    explicit TMarkRegistry(QObject *parent = nullptr);

    // Follows an editor window, whose caption names its file: it gets the
    // marks its file has here once its text is loaded, and those published
    // later.
    void Follow(TDocumentWindow *editor);
    // The followed window that shows the file, under any spelling (relative,
    // through a link); of several, the one activated last. Null when none does.
    TDocumentWindow *EditorOf(const QString &fileName) const;

    // The messages of `from` become the marks of their files, in place of
    // what those had, in the editors open now and in those opened later.
    void Publish(TDiagnosticList *from);
    // The editor's file is compiled anew: its marks go, and all those that
    // `previous` (the list of its previous compile) left in other files.
    void Withdraw(TDocumentWindow *editor, const TDiagnosticList *previous);
    // The editor was opened to show a message of `from`: it gets from's
    // messages about its file, unless its marks are from's already.
    void Offer(TDocumentWindow *editor, TDiagnosticList *from);

private:
    struct Marks {
        QPointer<TDiagnosticList> from;
        std::vector<kestova::MessageAt> messages;
    };
    using ByFile = std::map<std::string, std::vector<kestova::MessageAt>>;

    // The followed windows still shown, the one activated last first.
    QList<TDocumentWindow *> editors() const;
    // from's messages by the key of their file, in their order.
    static ByFile byFile(const TDiagnosticList &from);
    static void mark(TDocumentWindow *editor, TDiagnosticList *from, std::vector<kestova::MessageAt> messages);

    QList<QPointer<TDocumentWindow>> m_followed;
    std::map<std::string, Marks> m_files; // by the key of the file's name
};
