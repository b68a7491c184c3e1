/*
 * Edits, for one company, the names of its rooms and the range of table numbers that belongs to
 * each. The constructor builds one row of fields per room and then fills them from the database.
 * Saving first checks the ranges, then writes the room number into the tables of each range and
 * stores the names, all in one transaction. A start of 0 marks a room after the first as unused,
 * and loading, checking and saving all rely on that. Until Salvar is pressed, changes exist only
 * in the fields.
 */
#include "frmVinculacaomesaeambiente.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using plat::Conexao;
using plat::Consulta;

namespace {
const QString cAtencao = QStringLiteral("Atenção");
constexpr int TamanhoNome = 50;
}  // namespace

TfrmVinculacaomesaeambiente::TfrmVinculacaomesaeambiente(QWidget* parent, int id_empresa_)
    : TfrmModelo(parent), id_empresa(id_empresa_)
{
    setObjectName(QStringLiteral("frmVinculacaomesaeambiente"));
    setWindowTitle(QStringLiteral("Vinculação mesa e ambiente"));
    DefinirTamanho(620, 260);

    auto* grade = new QGridLayout(pnPrincipal);
    grade->addWidget(new QLabel(QStringLiteral("Faixa de Mesas"), pnPrincipal), 0, 1, 1, 4);
    // Arrays count from 0 and rooms from 1: index 0 is room 1, shown in grid row 1 and named
    // edAmbiente1. Row 0 holds the heading.
    for (int i = 0; i < Ambientes; ++i) {
        const int linha = i + 1;
        const QString n = QString::number(i + 1);
        grade->addWidget(new QLabel(QStringLiteral("Ambiente ") + n, pnPrincipal), linha, 0);
        edAmbiente[i] = new QLineEdit(pnPrincipal);
        edAmbiente[i]->setObjectName(QStringLiteral("edAmbiente") + n);
        edAmbiente[i]->setMaxLength(TamanhoNome);
        grade->addWidget(edAmbiente[i], linha, 1);
        grade->addWidget(new QLabel(QStringLiteral("De"), pnPrincipal), linha, 2);
        edMesaInicial[i] = new QSpinBox(pnPrincipal);
        edMesaInicial[i]->setObjectName(QStringLiteral("edMesaInicial") + n);
        // The range has to include 0, the value that means "not used".
        edMesaInicial[i]->setRange(0, 999999);
        grade->addWidget(edMesaInicial[i], linha, 3);
        grade->addWidget(new QLabel(QStringLiteral("a"), pnPrincipal), linha, 4);
        edMesaFinal[i] = new QSpinBox(pnPrincipal);
        edMesaFinal[i]->setObjectName(QStringLiteral("edMesaFinal") + n);
        edMesaFinal[i]->setRange(0, 999999);
        grade->addWidget(edMesaFinal[i], linha, 5);
        // Room 1 cannot be left out, so it gets no button, and btNaoUtilizar is shifted by one
        // more place: room 2 is at index 0.
        if (i > 0) {
            auto* bt = new QPushButton(QStringLiteral("Não Utilizar"), pnPrincipal);
            bt->setObjectName(QStringLiteral("btNaoUtilizar") + n);
            btNaoUtilizar[i - 1] = bt;
            grade->addWidget(bt, linha, 6);
            // A copy for the lambda, which runs long after the loop variable is gone.
            const int ambiente = i + 1;
            connect(bt, &QPushButton::clicked, this, [this, ambiente] { btNaoUtilizarClick(ambiente); });
        }
    }

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btSalvar = NovoBotao(QStringLiteral("btSalvar"), QStringLiteral("Salvar"));
    connect(btSalvar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btSalvarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });

    // Must come last, since it writes into the fields created above.
    carregar();
}

void TfrmVinculacaomesaeambiente::carregar()
{
    Conexao* c = Conexao::ouPrincipal(nullptr);
    Consulta nomes(c);
    nomes.definirSQL(QStringLiteral(
        "select ambiente1, ambiente2, ambiente3, ambiente4, id_empresa from ambiente where id_empresa = :id_empresa"));
    nomes.parametro(QStringLiteral("id_empresa"), id_empresa);
    nomes.abrir();
    // With no row for the company the names simply stay blank. The column names are built as
    // ambiente1, ambiente2 and so on, so they must match the select list.
    if (!nomes.vazia())
        for (int i = 0; i < Ambientes; ++i)
            edAmbiente[i]->setText(nomes.texto(QStringLiteral("ambiente") + QString::number(i + 1)));

    // Only free tables tell the ranges: the others may have been bound before the rooms were laid out.
    Consulta faixas(c);
    // One row per room, holding its lowest and highest table number: tables 1, 2 and 10 show as 1
    // to 10. A room with no rows keeps the spin boxes' initial 0 to 0.
    faixas.definirSQL(QStringLiteral(
        "select ambiente, min(mes_003) as numeroinicial, max(mes_003) as numerofinal from mesa "
        " where sit_001 = 4 and emp_001 = :id_empresa group by ambiente order by ambiente"));
    faixas.parametro(QStringLiteral("id_empresa"), id_empresa);
    faixas.abrir();
    for (; !faixas.fim(); faixas.proximo()) {
        const int ambiente = faixas.inteiro(QStringLiteral("ambiente"));
        // A room number without a row on the screen is skipped; 0, for instance, would index the
        // arrays at -1.
        if (ambiente < 1 || ambiente > Ambientes)
            continue;
        edMesaInicial[ambiente - 1]->setValue(faixas.inteiro(QStringLiteral("numeroinicial")));
        edMesaFinal[ambiente - 1]->setValue(faixas.inteiro(QStringLiteral("numerofinal")));
    }
}

// Takes the room number, not the array index: room 2 clears index 1. Room 1 and numbers out of
// range are ignored. The name is left as it is.
void TfrmVinculacaomesaeambiente::btNaoUtilizarClick(int ambiente)
{
    if (ambiente < 2 || ambiente > Ambientes)
        return;
    edMesaInicial[ambiente - 1]->setValue(0);
    edMesaFinal[ambiente - 1]->setValue(0);
}

// Shows its own message on the first problem found and returns false, so the caller only has to
// stop. The first pass checks each room alone; 0 to 0 passes it.
bool TfrmVinculacaomesaeambiente::faixasValidas()
{
    for (int i = 0; i < Ambientes; ++i) {
        if (edMesaFinal[i]->value() < edMesaInicial[i]->value()) {
            plat::MostrarMensagem(cAtencao,
                                  QStringLiteral("Faixa de mesa inválida para o ambiente ") + QString::number(i + 1)
                                      + QStringLiteral("!"),
                                  plat::Icone::Aviso);
            edMesaInicial[i]->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // A later room in use starts after every earlier room ends, so no table falls in two rooms.
    for (int j = 1; j < Ambientes; ++j) {
        // An unused room has nothing to compare. As an earlier room it does no harm either,
        // because an end of 0 is below any start that gets this far.
        if (edMesaInicial[j]->value() == 0)
            continue;
        for (int i = 0; i < j; ++i) {
            // Both ends belong to the range, so equality is already an overlap: with room 1 at 1
            // to 20, room 2 may start at 21 but not at 20. Ranges must also rise with the room
            // number: room 1 at 50 to 60 rules out room 2 at 1 to 10, although no table is shared.
            if (edMesaInicial[j]->value() <= edMesaFinal[i]->value()) {
                plat::MostrarMensagem(cAtencao,
                                      QStringLiteral("Faixas de mesas inválidas! O número da mesa não deve repetir em outro "
                                                     "ambiente, verifique se não houve sobreposição!"),
                                      plat::Icone::Aviso);
                return false;
            }
        }
    }
    return true;
}

void TfrmVinculacaomesaeambiente::btSalvarClick()
{
    if (!faixasValidas())
        return;
    Conexao* c = Conexao::ouPrincipal(nullptr);
    try {
        // The table updates and the names share this transaction, which is confirmed only after
        // the last statement, so a failure halfway never reaches confirmar.
        plat::Transacao t(c);
        for (int i = 0; i < Ambientes; ++i) {
            // Room 1 is always bound, so a room left out keeps its tables rather than losing them.
            if (i > 0 && edMesaInicial[i]->value() <= 0)
                continue;
            Consulta q(c);
            // Both limits are inclusive, matching the overlap check. The company filter keeps
            // equal table numbers of other companies untouched.
            q.definirSQL(QStringLiteral("update mesa set ambiente = :ambiente where mes_003 >= :mesainicial "
                                        "and mes_003 <= :mesafinal and emp_001 = :id_empresa"));
            q.parametro(QStringLiteral("ambiente"), i + 1);
            q.parametro(QStringLiteral("mesainicial"), edMesaInicial[i]->value());
            q.parametro(QStringLiteral("mesafinal"), edMesaFinal[i]->value());
            q.parametro(QStringLiteral("id_empresa"), id_empresa);
            q.executar();
        }
        // One statement whether the row is there or not, so two terminals saving at once both succeed.
        Consulta q(c);
        // The conflict clause needs a unique constraint or index on id_empresa. On a conflict all
        // four names are replaced, including those left blank.
        q.definirSQL(QStringLiteral(
            "insert into ambiente (id_empresa, ambiente1, ambiente2, ambiente3, ambiente4) "
            "values (:id_empresa, :ambiente1, :ambiente2, :ambiente3, :ambiente4) "
            "on conflict (id_empresa) do update set ambiente1 = excluded.ambiente1, ambiente2 = excluded.ambiente2, "
            "ambiente3 = excluded.ambiente3, ambiente4 = excluded.ambiente4"));
        q.parametro(QStringLiteral("id_empresa"), id_empresa);
        for (int i = 0; i < Ambientes; ++i) {
            const QString nome = edAmbiente[i]->text();
            // A blank name is stored as NULL rather than as empty text; the null QVariant still
            // carries the string type for the binding.
            q.parametro(QStringLiteral("ambiente") + QString::number(i + 1),
                        nome.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(nome));
        }
        q.executar();
        t.confirmar();
    } catch (const plat::ErroBanco& e) {
        // The dialog stays open with everything typed, so the user can correct it or try again.
        plat::MostrarMensagem(cAtencao, QString::fromUtf8(e.what()), plat::Icone::Erro);
        return;
    }
    // Reached only once the transaction is confirmed, so an accepted dialog means the data was
    // saved.
    accept();
}

void TfrmVinculacaomesaeambiente::btCancelarClick()
{
    reject();
}
