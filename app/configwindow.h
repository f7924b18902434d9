// "Set IASL": chooses which of the two compiler builds the program runs.
#pragma once

#include "widgets/backdrop.h"

class QComboBox;
class QPushButton;

class configwindow : public Backdrop {
    Q_OBJECT
public:
    // `active` is the compiler in use: the list shows it (else its first item).
    explicit configwindow(const QString& active = {});

    QComboBox* choose = nullptr;
    QPushButton* BevelButton1 = nullptr;

    // "Set": hands the choice on (the application stores it) and closes.
    void BevelButton1_Action();

signals:
    void compilerChosen(const QString& name);
};
