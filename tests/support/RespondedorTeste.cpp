/*
 * Answers the program's message boxes in a test: the constructor installs the object as responder
 * and the destructor puts back the one it replaced, so nested objects must end in reverse order.
 * Each message is recorded, counted against the number expected and, if a question, answered from
 * a queue.
 */
#include "RespondedorTeste.h"

#include <gtest/gtest.h>

namespace testsupport {

namespace {
class RespondedorPadrao : public plat::IRespondedorMensagens {
public:
    plat::Resposta responder(const plat::Mensagem& m) override
    {
        ADD_FAILURE() << "unexpected message box [" << m.legenda.toStdString() << "] " << m.texto.toStdString();
        return m.pergunta ? plat::Resposta::Nao : plat::Resposta::Ok;
    }
};
}  // namespace

RespondedorTeste::RespondedorTeste() : m_anterior(plat::definirRespondedor(this)) {}

RespondedorTeste::~RespondedorTeste()
{
    plat::definirRespondedor(m_anterior);
}

plat::Resposta RespondedorTeste::responder(const plat::Mensagem& m)
{
    m_mensagens.append(m);
    // An unexpected message fails the test but is still answered, so the calling code runs on.
    if (m_esperadas <= 0)
        ADD_FAILURE() << "unexpected message box [" << m.legenda.toStdString() << "] " << m.texto.toStdString();
    else
        --m_esperadas;
    // A notice takes nothing from the queue.
    if (!m.pergunta)
        return plat::Resposta::Ok;
    if (m_respostas.isEmpty()) {
        ADD_FAILURE() << "unanswered question " << m.texto.toStdString();
        return plat::Resposta::Nao;
    }
    const plat::Resposta r = m_respostas.takeFirst();
    // Cancel on a question that does not offer it becomes No.
    if (r == plat::Resposta::Cancelar && !m.cancelar)
        return plat::Resposta::Nao;
    return r == plat::Resposta::Ok ? plat::Resposta::Sim : r;
}

QStringList RespondedorTeste::textos() const
{
    QStringList r;
    for (const auto& m : m_mensagens)
        r << m.texto;
    return r;
}

void RespondedorTeste::instalarPadrao()
{
    // Static, since the responder is installed by pointer and must outlive this call.
    static RespondedorPadrao padrao;
    plat::definirRespondedor(&padrao);
}

}  // namespace testsupport
