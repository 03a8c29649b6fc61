#pragma once
#include <QDialog>

// The About box: the picture, the product name in red, the version and a few lines.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);
};
