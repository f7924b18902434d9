// "Set IASL": chooses which of the two compiler builds the program runs.
#pragma once

#include "app/backdrop.h"

class QComboBox;
class QPushButton;
class Corvane;

class configwindow : public Backdrop {
    Q_OBJECT
public:
    explicit configwindow(Corvane& app);

    QComboBox* choose = nullptr;
    QPushButton* BevelButton1 = nullptr;

    // "Set": stores the choice and hands it to the application and the main window.
    void BevelButton1_Action();

private:
    Corvane& app;
};
