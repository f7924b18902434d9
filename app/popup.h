// The information window shown while the repair pass runs.
#pragma once

#include <QWidget>

class QLabel;

class popup : public QWidget {
    Q_OBJECT
public:
    explicit popup(QWidget* parent = nullptr);
    QLabel* info = nullptr;
};
