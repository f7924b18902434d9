#include "app/configwindow.h"

#include <QComboBox>
#include <QPushButton>

#include "widgets/tabledrops.h"


configwindow::configwindow() : Backdrop(QStringLiteral("fondoapp"), nullptr, corvane::documentWindowFlags()) {
    setObjectName("configwindow");
    setWindowTitle(QStringLiteral("Set IASL"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(307, 78);
    choose = new QComboBox(this);
    choose->setObjectName("choose");
    choose->setGeometry(81, 14, 145, 20);
    choose->addItems({QStringLiteral("iasl32"), QStringLiteral("iasl64")});
    choose->setCurrentIndex(0);
    BevelButton1 = new QPushButton(QStringLiteral("Set"), this);
    BevelButton1->setObjectName("BevelButton1");
    BevelButton1->setGeometry(123, 46, 60, 22);
    BevelButton1->setFocusPolicy(Qt::NoFocus);
    connect(BevelButton1, &QPushButton::clicked, this, &configwindow::BevelButton1_Action);
    corvane::centreOnScreen(this);
    corvane::markTakesTableDrops(this);
}

void configwindow::BevelButton1_Action() {
    emit compilerChosen(choose->currentText());
    close();
}
