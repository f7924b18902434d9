// The hack window `patch`: eight tri-state boxes for the optional hacks,
// "Hack it!", "Compile", "Close" and the progress bar.
#pragma once

#include <QCheckBox>
#include <QWidget>
#include <array>
#include <memory>

#include "core/hacks/hackpass.h"
#include "hacks/patchhost.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QGroupBox;

// A tri-state box the user ticks and clears; only the pass sets it to mixed.
class HackBox : public QCheckBox {
    Q_OBJECT
public:
    explicit HackBox(QWidget* parent);

protected:
    void nextCheckState() override;
};

class Patch : public QWidget, public corvane::hacks::HackView {
    Q_OBJECT
public:
    explicit Patch(PatchHost host, QWidget* parent = nullptr);
    ~Patch() override;

    QCheckBox* box(corvane::hacks::Hack h) const;

    // HackView: modal messages, the boxes and the bar.
    void message(const std::string& text) override;
    corvane::hacks::BoxState state(corvane::hacks::Hack h) const override;
    void setState(corvane::hacks::Hack h, corvane::hacks::BoxState s) override;
    void progress(std::int32_t value) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

public slots:
    void add_Action();
    void compile_Action();
    void close_Action();

private:
    QLabel* label(const char* name, int left, int top, int width, const char* text, const char* helpTag);
    bool refuseWhileBusy();
    HackBox* makeBox(corvane::hacks::Hack h, int left, int top);

    PatchHost host_;
    std::array<HackBox*, 8> boxes_{};
    QLabel* info_ = nullptr;
    QGroupBox* group_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* compile_ = nullptr;
    QPushButton* close_ = nullptr;
    QProgressBar* pb1_ = nullptr;
};
