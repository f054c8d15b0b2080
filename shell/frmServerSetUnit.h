#pragma once

#include "shell/frmModServerSetUnit.h"

#include <memory>

class TfrmServerSetLogic;

// Server settings: tests the entered connection and only then takes and stores it.
class TfrmServerSet : public TfrmModServerSet {
    Q_OBJECT
public:
    explicit TfrmServerSet(QWidget* parent = nullptr);
    ~TfrmServerSet() override;

    // True once an OK click tested and saved the settings.
    bool Accepted = false;
    int AuthorClicks = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void lblAuthorClick();
    void btnOKClick();
    void btnCloseClick();

    std::unique_ptr<TfrmServerSetLogic> logic_;
};
