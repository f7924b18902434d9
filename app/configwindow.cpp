/*
 * Builds the fixed-size "Set IASL" window: a two-item list of compiler names and a Set button that
 * emits compilerChosen with the selected text and closes.
 */
#include "app/configwindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QShortcut>

#include "widgets/tabledrops.h"


configwindow::configwindow(const QString& active) : Backdrop(QStringLiteral("fondoapp"), nullptr, corvane::documentWindowFlags()) {
    setObjectName("configwindow");
    setWindowTitle(QStringLiteral("Set IASL"));
    // Closing deletes the window, and a QPointer that holds it becomes null.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(307, 78);
    choose = new QComboBox(this);
    choose->setObjectName("choose");
    choose->setGeometry(81, 14, 145, 20);
    choose->addItems({QStringLiteral("iasl32"), QStringLiteral("iasl64")});
    // findText gives -1 for a name that is not listed, so qMax falls back to index 0. For example,
    // an empty `active` selects iasl32.
    choose->setCurrentIndex(qMax(0, choose->findText(active)));
    BevelButton1 = new QPushButton(QStringLiteral("Set"), this);
    BevelButton1->setObjectName("BevelButton1");
    BevelButton1->setGeometry(123, 46, 60, 22);
    BevelButton1->setFocusPolicy(Qt::NoFocus);
    connect(BevelButton1, &QPushButton::clicked, this, &configwindow::BevelButton1_Action);
    corvane::centreOnScreen(this);
    corvane::markTakesTableDrops(this);
    // Escape closes it, changing nothing, as the close box does.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void configwindow::BevelButton1_Action() {
    emit compilerChosen(choose->currentText());
    close();
}
