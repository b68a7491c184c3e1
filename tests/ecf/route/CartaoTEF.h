#pragma once
// A sale paid by card through the fake TEF manager, on any printer's route fixture: the program's
// clock without its long pauses (the polls for the printer and the manager stay real), every message
// answered and kept for the test to read, and the manager approving one card of 30.00 whose voucher
// reads "CARTAO 777", linked to the receipt number the request gave (as a manager echoes it).
#include <GerenciadorTEFDialFalso.h>
#include <RelogioSemPausas.h>

#include <GeradorECF.h>
#include <Mensagens.h>
#include <Relogio.h>
#include <VOZaTEFDTXT.h>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

template <class Base>
class CartaoTEF : public Base {
protected:
    class Respostas : public plat::IRespondedorMensagens {
    public:
        plat::Resposta responder(const plat::Mensagem& m) override
        {
            textos << m.texto;
            // A printer that stops answering is not waited for again: the sale ends in its error
            // instead of asking for ever.
            if (m.texto.contains(QStringLiteral("Deseja tentar novamente")))
                return plat::Resposta::Nao;
            return m.pergunta ? plat::Resposta::Sim : plat::Resposta::Ok;
        }
        QStringList textos;
    };
    void SetUp() override
    {
        Base::SetUp();
        relogioAnterior = plat::DefinirRelogio(&relogio);
        this->inteiro("edTEFEsperaSleep", 10);
        plat::definirRespondedor(&respostas);
    }
    void TearDown() override
    {
        plat::definirRespondedor(nullptr);
        plat::DefinirRelogio(relogioAnterior);
        gp.parar();
        Base::TearDown();
    }
    // Issues the sale through the route, the manager approving its card; `comprovante`: the voucher's
    // fields (its line count and lines).
    ::testing::AssertionResult emitirComCartao(int venda,
                                               const QString& comprovante = QStringLiteral("028-000 = 1\n029-001 = \"CARTAO 777\"\n"))
    {
        gp.iniciar(QStringLiteral("[CRT]\n003-000 = 3000\n010-000 = REDE\n011-000 = 10\n012-000 = 777\n"
                                  "027-000 = FIN777\n") +
                   comprovante);
        auto g = std::make_unique<GerarECF>();
        TVOZaTEFDClassTXT* dial = g->FVOZaTef->TEFDial();
        dial->SetEsperaSTS(7);
        dial->SetAutoAtivarGP(false);
        dial->SetGPExeName(QString());
        if (g->Emitir(venda, 1))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << g->mensagem.toStdString() << " | "
                                             << respostas.textos.join(QLatin1Char('|')).toStdString();
    }

    Respostas respostas;
    RelogioSemPausas relogio;
    plat::IRelogio* relogioAnterior = nullptr;
    GerenciadorTEFDialFalso gp{this->pasta.path()};
};

}  // namespace testsupport
