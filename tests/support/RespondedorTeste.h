#pragma once
// Records every message box and answers questions from a script; a box nobody expected fails the
// test that shows it.
#include <Mensagens.h>
#include <QList>
#include <QString>

namespace testsupport {

class RespondedorTeste : public plat::IRespondedorMensagens {
public:
    RespondedorTeste();
    ~RespondedorTeste() override;

    // Expects n boxes (any); without a call to esperar every box fails the test.
    void esperar(int n = 1) { m_esperadas += n; }
    // Scripts the answer of the next question (Yes = true).
    void responderProxima(bool sim) { responderProxima(sim ? plat::Resposta::Sim : plat::Resposta::Nao); }
    // The same for a Yes/No/Cancel question (Cancelar answers a Yes/No question with No).
    void responderProxima(plat::Resposta r) { m_respostas.append(r); esperar(); }

    plat::Resposta responder(const plat::Mensagem& m) override;

    const QList<plat::Mensagem>& mensagens() const { return m_mensagens; }
    QStringList textos() const;
    void limpar() { m_mensagens.clear(); m_esperadas = 0; m_respostas.clear(); }

    // A responder that fails on every box, installed for tests that install none.
    static void instalarPadrao();

private:
    plat::IRespondedorMensagens* m_anterior = nullptr;
    QList<plat::Mensagem> m_mensagens;
    QList<plat::Resposta> m_respostas;
    int m_esperadas = 0;
};

}  // namespace testsupport
