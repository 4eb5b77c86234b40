#pragma once
// The small input form of the Host (TInputForm): a prompt, labelled one-line fields, a note
// and OK/Cancel. A value the form's check refuses is answered in a red line inside the form,
// which stays open with everything as typed.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <vector>

#include "ui/Host.h"

class TFormDialog : public QDialog {
public:
    TFormDialog(const TInputForm& form, QWidget* parent);
    // The fields as typed (after accept()).
    std::vector<TFormField> Fields() const;
    void accept() override;

private:
    const TInputForm& FForm;
    std::vector<QLineEdit*> FEdits;
    QLabel* FError = nullptr;
};
