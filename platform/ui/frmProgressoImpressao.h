#pragma once
// The progress window of a print or PDF job: it says what is being done while the job runs, and
// closes when it ends. Shown through the modal seam, so tests see it and run the job themselves.
#include "Modal.h"

#include <exception>
#include <functional>

class QLabel;

class TfrmProgressoImpressao : public plat::TDialogo {
    Q_OBJECT
public:
    TfrmProgressoImpressao(const QString& texto, std::function<void()> trabalho, QWidget* parent = nullptr);

    QLabel* lblStatus = nullptr;

    // Runs the job once and closes confirmed; a failure is kept for the caller.
    void executar();
    void FormShow() override;

    bool executado() const { return m_executado; }
    std::exception_ptr falha() const { return m_falha; }

private:
    std::function<void()> m_trabalho;
    bool m_executado = false;
    std::exception_ptr m_falha;
};
