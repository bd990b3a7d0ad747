#pragma once

#include <QMainWindow>

// The main window: the only form created at start.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
};
