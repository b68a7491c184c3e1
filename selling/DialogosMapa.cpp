#include "DialogosMapa.h"

#include "Projeto.h"
#include "frmControleMesa.h"
#include "frmControleMesaJuntar.h"
#include "frmControleMesaJuntarTransferir.h"
#include "frmControleMesaPessoas.h"
#include "frmControleMesaReservar.h"
#include "frmJuncaoefechamentocomanda.h"
#include "frmMenu.h"

#include <Abortar.h>
#include <Modal.h>

#include <QAction>
#include <QLineEdit>
#include <memory>

namespace {

QAction* acao(TfrmControleMesa& mapa, const char* nome)
{
    return mapa.findChild<QAction*>(QString::fromLatin1(nome));
}

// Creates the dialog (a refused creation has said why), shows it and returns it; null when refused.
template <class T, class... Args>
std::unique_ptr<T> Mostrar(Args&&... args)
{
    std::unique_ptr<T> f;
    try {
        f = std::make_unique<T>(std::forward<Args>(args)...);
    } catch (const plat::EAbort&) {
        return nullptr;
    }
    plat::ExecModal(f.get());
    return f;
}

// The supervisor's prompt when the setting asks for it; the user who authorised in `usuario`.
bool Autorizado(bool exigeSenha, const QString& direito, int& usuario)
{
    usuario = Projeto.iUsuario;
    if (!exigeSenha)
        return true;
    return frmMenu && frmMenu->ConfirmacaoSenha(direito, usuario);
}

void Transferir(TfrmControleMesa& m)
{
    const TLinhaMapa* l = m.Atual();
    if (!l)
        return;
    const TLinhaMapa linha = *l;
    int usuario = 0;
    if (!Autorizado(m.bExigeSenhaTranferenciaMesa, QStringLiteral("b_transferencia_mesa"), usuario))
        return;
    int destino = 0;
    if (auto f = Mostrar<TfrmControleMesaJuntarTransferir>(nullptr, linha.id_venda, linha.nro_mesa, 1, usuario);
        f && f->Tag == 1)
        destino = f->id_mesa_destino;
    m.AtualizarMapa();
    if (destino > 0) {
        const int i = m.qrVendaMesa->localizarMesa(destino);
        if (i >= 0) {
            m.IrPara(i);
            m.edMesa->setText(QString::number(m.qrVendaMesa->linha(i).nro_mesa));
        }
    }
    m.DBCtrlGrid1Click();
}

void Juntar(TfrmControleMesa& m)
{
    const TLinhaMapa* l = m.Atual();
    if (!l)
        return;
    const TLinhaMapa linha = *l;
    const bool mesa = linha.tipo_venda == QLatin1String("M");
    int usuario = 0;
    if (!Autorizado(mesa ? m.bExigeSenhaJuntarMesa : m.bExigeSenhaJuntarComanda,
                    QStringLiteral("b_permite_juntar_mesa_comanda"), usuario))
        return;
    // The join recomputes the main sale's total in its own transaction.
    if (linha.tipo_venda != QLatin1String("C"))
        Mostrar<TfrmControleMesaJuntar>(&m, linha.id_venda, linha.tipo_venda, linha.descricao_mesa, linha.valor_venda);
    else
        Mostrar<TfrmJuncaoefechamentocomanda>(&m);
    m.AtualizarMapa();
    m.DBCtrlGrid1Click();
}

void Pessoas(TfrmControleMesa& m)
{
    const TLinhaMapa* l = m.Atual();
    if (!l)
        return;
    Mostrar<TfrmControleMesaPessoas>(&m, l->id_venda, Projeto.iEmp);
    m.AtualizarMapa();
    m.DBCtrlGrid1Click();
}

void Reservar(TfrmControleMesa& m)
{
    const TLinhaMapa* l = m.Atual();
    Mostrar<TfrmControleMesaReservar>(&m, l ? l->nro_mesa : 0);
    m.AtualizarMapa();
    m.DBCtrlGrid1Click();
}

}  // namespace

void LigarDialogosMapa(TfrmControleMesa& mapa)
{
    const struct {
        const char* nome;
        void (*abrir)(TfrmControleMesa&);
    } portas[] = {
        {"acTranferenciaMesa", Transferir},
        {"acJuntarMesas", Juntar},
        {"acAlteraPessoas", Pessoas},
        {"acReservarMesa", Reservar},
    };
    for (const auto& p : portas)
        if (QAction* a = acao(mapa, p.nome))
            QObject::connect(a, &QAction::triggered, &mapa, [&mapa, abrir = p.abrir] {
                plat::ExecutarComando([&mapa, abrir] { abrir(mapa); });
            });
}

void ValidarDialogosMapa(TfrmControleMesa& mapa)
{
    const TLinhaMapa* l = mapa.Atual();
    const int status = l ? l->status : 0;
    const bool mesa = l && l->tipo_venda == QLatin1String("M");
    const bool ocupada = l && l->id_venda > 0 && status == 8;
    const struct {
        const char* nome;
        bool ligada;
    } regras[] = {
        {"acTranferenciaMesa", ocupada && mesa},
        {"acJuntarMesas", ocupada},
        {"acAlteraPessoas", ocupada},
        {"acReservarMesa", l && (status == 4 || status == 19 || status == 8)},
    };
    for (const auto& r : regras)
        if (QAction* a = acao(mapa, r.nome))
            a->setEnabled(r.ligada);
}
