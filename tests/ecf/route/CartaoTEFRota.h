#pragma once
// A card paid through the fake TEF manager on the ECF route: every box of the route answered (yes
// to each question) and kept, the program's pauses passed at once, the manager started on one
// approved card of 30,00 whose voucher line is "CARTAO 777", and the sale issued with the manager's
// client set to wait for it without starting it.
#include <GerenciadorTEFDialFalso.h>
#include <RelogioSemPausas.h>

#include <GeradorECF.h>
#include <Mensagens.h>
#include <Relogio.h>
#include <VOZaTEFDTXT.h>

#include <QStringList>

#include <memory>
#include <string>

namespace testsupport {

class CartaoTEFRota {
public:
    explicit CartaoTEFRota(const QString& pastaPrograma) : gp(pastaPrograma)
    {
        relogioAnterior = plat::DefinirRelogio(&relogio);
        plat::definirRespondedor(&respostas);
    }
    ~CartaoTEFRota()
    {
        plat::definirRespondedor(nullptr);
        plat::DefinirRelogio(relogioAnterior);
        gp.parar();
    }
    CartaoTEFRota(const CartaoTEFRota&) = delete;
    CartaoTEFRota& operator=(const CartaoTEFRota&) = delete;

    // Issues the sale; an empty text when it went through, else the route's message and the boxes.
    std::string emitir(int venda)
    {
        gp.iniciar(QStringLiteral("[CRT]\n002-000 = 000001\n003-000 = 3000\n010-000 = REDE\n011-000 = 10\n"
                                  "012-000 = 777\n027-000 = FIN777\n028-000 = 1\n029-001 = \"CARTAO 777\"\n"));
        auto g = std::make_unique<GerarECF>();
        TVOZaTEFDClassTXT* dial = g->FVOZaTef->TEFDial();
        dial->SetEsperaSTS(7);
        dial->SetAutoAtivarGP(false);
        dial->SetGPExeName(QString());
        if (g->Emitir(venda, 1))
            return {};
        return (g->mensagem + QLatin1Char(' ') + respostas.textos.join(QLatin1Char('|'))).toStdString();
    }

    class Respostas : public plat::IRespondedorMensagens {
    public:
        plat::Resposta responder(const plat::Mensagem& m) override
        {
            textos << m.texto;
            return m.pergunta ? plat::Resposta::Sim : plat::Resposta::Ok;
        }
        QStringList textos;
    };
    Respostas respostas;
    RelogioSemPausas relogio;
    plat::IRelogio* relogioAnterior = nullptr;
    GerenciadorTEFDialFalso gp;
};

}  // namespace testsupport
