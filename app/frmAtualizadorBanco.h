#pragma once
// "Atualizar Banco de Dados": runs the schema updater on the main connection; when the program's login
// role may not do a step, it says which role it needs and runs again as the database's owner, whose
// password comes from EDSENHADONOBANCO or is asked for. One instance is created at program entry and
// stays hidden; the ribbon command shows one of its own.
#include "AtualizadorBanco.h"

#include <Modal.h>

#include <optional>

class QPushButton;

class TfrmAtualizadorBanco : public plat::TDialogo {
    Q_OBJECT
public:
    explicit TfrmAtualizadorBanco(QWidget* parent = nullptr);

    QPushButton* btAtualizar;
    QPushButton* btFechar;

    // The checks and the wait for another terminal; the installation's when not set (tests set them).
    std::optional<QList<TAtualizacaoBanco>> atualizacoes;
    std::chrono::milliseconds esperaOutroTerminal = std::chrono::seconds(2);

    // Runs the update and tells its outcome; the form closes only when it completed.
    void btAtualizarClick();
    void btFecharClick();
};
