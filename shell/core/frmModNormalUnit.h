#pragma once

#include <QDialog>

#include <memory>

class QKeyEvent;
class TKeyChangeOperate;
class TKeyPreview;

// The window template: the same keyboard behaviour and flat look for every window, hooks for the
// window's data objects, and the grid layouts saved when the window goes away.
class TfrmModNormal : public QDialog {
    Q_OBJECT
public:
    explicit TfrmModNormal(QWidget* parent = nullptr);
    ~TfrmModNormal() override;

    // RegistryRoot followed by the window's component name, without a trailing "\".
    QString GetFormKey() const;

    // Moves the focus the way Tab and Shift+Tab would, within this window.
    void MoveFocus(bool next);
    // Closes the window; one in the main window's frame closes with its frame, or an empty frame
    // stays.
    void CloseWindow();

protected:
    // Called at the end of each showing: the window creates its data objects here.
    virtual void CreateOperateObjects() {}
    // Called once when the window goes away.
    virtual void FreeOperateObjects() {}
    // Called during each showing, before CreateOperateObjects.
    virtual void InitFormShow() {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TKeyPreview;
    // The window's key rules for a key whose receiver is one of its own controls; true when the
    // key was consumed.
    bool PreviewKey(QWidget* focused, QKeyEvent* event);

    // A window of its own (not one in the frame, nor a maximised one) stands in the middle of
    // the desktop the user works on, whoever opened it.
    void CentreOnDesktop();
    // Saves the layouts and frees the data objects; runs once, when the window closes.
    void ReleaseForm();

    std::unique_ptr<TKeyChangeOperate> keyHandler_;
    bool released_ = false;
};
