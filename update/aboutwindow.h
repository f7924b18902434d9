// The About window: the program icon, credits, the makers' site and a button
// that checks for a newer version.
#pragma once

#include <QDialog>
#include <QLabel>

class QPushButton;

// A bold, centred, multi-line label. A run of blanks in the text is a gap
// for another control, the link: the words before the gap and the link share
// one centred line, a space apart, whatever the fonts' widths (the link is
// moved there); when they do not fit, the link takes a line of its own. The
// words after the gap go on centred below.
class CreditsLabel : public QLabel {
    Q_OBJECT
public:
    explicit CreditsLabel(const QString& text, QWidget* parent = nullptr);
    // The label placed in the gap; a sibling of this label.
    void setLink(QLabel* link);

protected:
    void paintEvent(class QPaintEvent* e) override;
    void resizeEvent(class QResizeEvent* e) override;
    void moveEvent(class QMoveEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // Where the words before the gap start and whether the link has a line
    // of its own; moves the link.
    void placeLink();
    QLabel* link = nullptr;
    qreal beforeX = 0;
    bool linkOnOwnLine = false;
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
