// The About window: the program icon, credits, the makers' site and a button
// that checks for a newer version.
#pragma once

#include <QDialog>
#include <QLabel>

class QPushButton;

// A bold, centred, multi-line label. A run of blanks in the text is a gap
// for another control: the words before it end where the gap starts (`gapAt`,
// in the label's coordinates), the words after it go on centred below.
class CreditsLabel : public QLabel {
    Q_OBJECT
public:
    explicit CreditsLabel(const QString& text, QWidget* parent = nullptr);
    int gapAt = -1;

protected:
    void paintEvent(class QPaintEvent* e) override;
};

// The site address; a click opens the home page.
class SiteLink : public QLabel {
    Q_OBJECT
public:
    explicit SiteLink(const QString& text, QWidget* parent = nullptr);
    bool StaticText2_MouseDown();

protected:
    void mousePressEvent(class QMouseEvent* e) override;
};

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    QLabel* Canvas1 = nullptr;
    CreditsLabel* StaticText1 = nullptr;
    SiteLink* StaticText2 = nullptr;
    QPushButton* BevelButton1 = nullptr;

    // "Check for updates": an independent check that also reports "no update".
    void BevelButton1_Action();

    static QString creditsText();
};
