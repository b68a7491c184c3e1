/*
 * Two dialogs that let a touch user write an item's note and choose its add-ons. In the first,
 * each on-screen key becomes a key event for the focused field, and the memo's change signal then
 * applies the capitals and length rule, so a physical keyboard takes the same path. In the second,
 * the constructor loads the company's add-ons, a panel press sets the current index, and adding
 * copies that entry into the chosen list, from which the grid and total are redrawn after each
 * change. Cancelling leaves the edited text or list in the object, so the caller has to check Tag
 * before using it.
 */
#include "frmObservacaoTouch.h"

#include "ApoioFormularios.h"
#include "Projeto.h"

#include <Abortar.h>
#include <Mensagens.h>
#include <Sql.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QVBoxLayout>

using plat::Decimal;

// ---- note -----------------------------------------------------------------------------------------

namespace {

// A punctuation key that Teclar finds by its caption. The code must not be 0, because Teclar uses
// 0 to mean that no entry matched.
struct TeclaNota {
    const char* legenda;
    int codigo;        // the virtual key the Brazilian layout maps
    const char* texto;  // what that layout types
};

// Ç, ".", ";" and "," are the ABNT2 keys 186, 190, 191 and the keypad's decimal key.
const TeclaNota cTeclasNota[] = {
    {",", Qt::Key_Comma, ","}, {".", Qt::Key_Period, "."}, {";", Qt::Key_Semicolon, ";"},
};

}  // namespace

TfrmObservacaoTouch::TfrmObservacaoTouch(QWidget* sender, const QString& observacao_item) : TfrmModelo(sender)
{
    setObjectName(QStringLiteral("frmObservacaoTouch"));
    setWindowTitle(QStringLiteral("Observação no Item."));
    DefinirTamanho(760, 460);
    auto* layout = new QVBoxLayout(pnPrincipal);
    auto* titulo = new QLabel(QStringLiteral("ADICIONAR OBSERVAÇÃO NO ITEM"), pnPrincipal);
    titulo->setObjectName(QStringLiteral("lbTitulo"));
    layout->addWidget(titulo);
    edObservacaoItem = new QPlainTextEdit(pnPrincipal);
    edObservacaoItem->setObjectName(QStringLiteral("edObservacaoItem"));
    // Tab moves to the next control instead of putting a tab character in the note.
    edObservacaoItem->setTabChangesFocus(true);
    layout->addWidget(edObservacaoItem, 1);

    auto* teclado = new QGridLayout;
    // The caption is also the command passed to Teclar, so changing the text of a special key
    // means changing the comparison there too.
    auto tecla = [this](const QString& legenda) {
        auto* b = new QPushButton(legenda, pnPrincipal);
        b->setObjectName(QStringLiteral("btTecla_") + legenda);
        b->setFocusPolicy(Qt::NoFocus);  // the memo keeps the focus
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, legenda] { Teclar(legenda); });
        return b;
    };
    const QStringList linhas = {QStringLiteral("QWERTYUIOP"), QStringLiteral("ASDFGHJKLÇ"), QStringLiteral("ZXCVBNM")};
    // The rows hold 10, 10 and 7 letters, so the third one ends at column 6 and the punctuation
    // keys follow it at columns 7 to 9.
    for (int l = 0; l < linhas.size(); ++l)
        for (int c = 0; c < linhas.at(l).size(); ++c)
            teclado->addWidget(tecla(linhas.at(l).mid(c, 1)), l, c);
    for (int i = 0; i < int(std::size(cTeclasNota)); ++i)
        teclado->addWidget(tecla(QString::fromLatin1(cTeclasNota[i].legenda)), 2, 7 + i);
    teclado->addWidget(tecla(QStringLiteral("ESPAÇO")), 3, 2, 1, 6);
    teclado->addWidget(tecla(QStringLiteral("⬅ BACKSPACE")), 0, 10, 1, 2);
    teclado->addWidget(tecla(QStringLiteral("LIMPAR")), 1, 10, 1, 2);
    layout->addLayout(teclado);

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btConfirmar = NovoBotao(QStringLiteral("btConfirmar"), QStringLiteral("Confirmar"));
    connect(btConfirmar, &QPushButton::clicked, this, [this] { Confirmar(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] {
        Tag = 0;
        reject();
    });
    // Connected before the initial text is set, so a note passed in by the caller is also put in
    // capitals and cut to the limit.
    connect(edObservacaoItem, &QPlainTextEdit::textChanged, this, [this] { manterMaiusculas(); });
    edObservacaoItem->setPlainText(observacao_item);
}

TfrmObservacaoTouch::~TfrmObservacaoTouch() = default;

QString TfrmObservacaoTouch::Observacao() const
{
    return edObservacaoItem->toPlainText();
}

// Runs on each change of the memo and rewrites the text only when it breaks the rule. When the
// note is full, a character typed in the middle pushes the last one out.
void TfrmObservacaoTouch::manterMaiusculas()
{
    const QString texto = edObservacaoItem->toPlainText();
    // Capitals only, and no more than the sale line holds: a longer note would fail the insert.
    const QString certo = texto.toUpper().left(TamanhoObservacao);
    if (certo == texto)
        return;
    // Setting the text sends the cursor back to the start, so its position is saved first. It is
    // capped at the new length: after pasting 250 characters, position 250 becomes 200.
    const int posicao = std::min(edObservacaoItem->textCursor().position(), int(certo.size()));
    // Keeps the replacement below from emitting textChanged and entering this method again.
    const QSignalBlocker bloqueio(edObservacaoItem);
    edObservacaoItem->setPlainText(certo);
    QTextCursor cursor = edObservacaoItem->textCursor();
    cursor.setPosition(posicao);
    edObservacaoItem->setTextCursor(cursor);
}

void TfrmObservacaoTouch::Teclar(const QString& legenda)
{
    QWidget* alvo = apoio::CampoFocado(this);
    // Handled before the null check because both casts give null for a missing field, and then
    // nothing is cleared.
    if (legenda == QLatin1String("LIMPAR")) {
        if (auto* m = qobject_cast<QPlainTextEdit*>(alvo))
            m->clear();
        else if (auto* e = qobject_cast<QLineEdit*>(alvo))
            e->clear();
        return;
    }
    if (!alvo)
        return;
    int codigo = 0;
    QString texto;
    if (legenda == QStringLiteral("ESPAÇO")) {
        codigo = Qt::Key_Space;
        texto = QStringLiteral(" ");
    } else if (legenda.startsWith(QStringLiteral("⬅"))) {
        // Backspace carries no text; the field acts on the key code alone.
        codigo = Qt::Key_Backspace;
    } else if (legenda == QStringLiteral("Ç")) {
        codigo = Qt::Key_Ccedilla;
        texto = QStringLiteral("ç");
    } else {
        for (const TeclaNota& t : cTeclasNota)
            if (legenda == QLatin1String(t.legenda)) {
                codigo = t.codigo;
                texto = QString::fromLatin1(t.texto);
            }
        // No table entry matched, so this is a letter: "Q" gives code 81, which equals Qt::Key_Q,
        // with the text "q". The memo's change handler turns it into a capital.
        if (codigo == 0) {
            codigo = legenda.at(0).toUpper().unicode();
            texto = legenda.toLower();
        }
    }
    // Key presses rather than inserted text: the field handles them as typed.
    QKeyEvent press(QEvent::KeyPress, codigo, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(alvo, &press);
    QKeyEvent release(QEvent::KeyRelease, codigo, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(alvo, &release);
}

void TfrmObservacaoTouch::FormShow()
{
    TfrmModelo::FormShow();
    // The on-screen keys never take focus, so the memo needs it from the start for them to have a
    // target. The cursor goes to the end so that typing continues an existing note.
    edObservacaoItem->setFocus(Qt::OtherFocusReason);
    edObservacaoItem->moveCursor(QTextCursor::End);
}

// ---- add-ons --------------------------------------------------------------------------------------

TfrmVendaComplementoTouch::TfrmVendaComplementoTouch(QWidget* sender, const QList<TOpcional>& dsOpcionaisVenda)
    : TfrmModelo(sender), cdsOpcionaisSelecionados(dsOpcionaisVenda)
{
    setObjectName(QStringLiteral("frmVendaComplementoTouch"));
    setWindowTitle(QStringLiteral("Opcionais"));
    DefinirTamanho(900, 560);
    auto* layout = new QVBoxLayout(pnPrincipal);
    {
        // The inner block destroys the query object before the panels are built; they work from
        // the copied list.
        plat::Consulta q;
        q.definirSQL(QStringLiteral("select id_opcional, descricao, valor from opcional "
                                    "where id_empresa=:id_empresa and id_situacao=4 order by id_opcional"));
        q.parametro(QStringLiteral("id_empresa"), Projeto.iEmp);
        q.abrir();
        for (q.primeiro(); !q.fim(); q.proximo())
            qrOpcional.append({q.inteiro(QStringLiteral("id_opcional")), q.texto(QStringLiteral("descricao")),
                               q.decimal(QStringLiteral("valor"))});
    }
    auto* grade = new QGridLayout;
    // Add-ons beyond the twentieth stay in the list but get no panel. Index 6 goes to row 1,
    // column 2, and its object name, counted from 1, is pnOpcional7.
    for (int i = 0; i < qrOpcional.size() && i < Colunas * Linhas; ++i) {
        const TOpcional& o = qrOpcional.at(i);
        auto* p = new QPushButton(o.descricao + QStringLiteral("\nR$ ") + o.valor.paraTextoBrasil(2), pnPrincipal);
        p->setObjectName(QStringLiteral("pnOpcional%1").arg(i + 1));
        p->setAutoDefault(false);
        connect(p, &QPushButton::clicked, this, [this, i] { SelecionarPainel(i); });
        grade->addWidget(p, i / Colunas, i % Colunas);
        paineis.append(p);
    }
    layout->addLayout(grade);
    lbOpcionalAtual = new QLabel(pnPrincipal);
    lbOpcionalAtual->setObjectName(QStringLiteral("lbOpcionalAtual"));
    layout->addWidget(lbOpcionalAtual);
    btAdicionar = new QPushButton(QStringLiteral("Adicionar Complemento"), pnPrincipal);
    btAdicionar->setObjectName(QStringLiteral("btAdicionar"));
    btAdicionar->setAutoDefault(false);
    connect(btAdicionar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btAdicionarClick(); }); });
    layout->addWidget(btAdicionar);
    layout->addWidget(new QLabel(QStringLiteral("COMPLEMENTOS ADICIONADOS"), pnPrincipal));
    grdSelecionados = new QTableWidget(0, 3, pnPrincipal);
    grdSelecionados->setObjectName(QStringLiteral("grdSelecionados"));
    grdSelecionados->setHorizontalHeaderLabels({QStringLiteral("Descrição"), QStringLiteral("Valor"), QString()});
    grdSelecionados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSelecionados->verticalHeader()->setVisible(false);
    grdSelecionados->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(grdSelecionados, 1);
    lbTotal = new QLabel(pnPrincipal);
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    layout->addWidget(lbTotal);

    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btConfirmar = NovoBotao(QStringLiteral("btConfirmar"), QStringLiteral("Confirmar"));
    connect(btConfirmar, &QPushButton::clicked, this, [this] { btConfirmarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // Must come after the grid and the total label are created, since it fills both; it shows the
    // add-ons the caller passed in.
    mostrarSelecionados();
}

TfrmVendaComplementoTouch::~TfrmVendaComplementoTouch() = default;

// Each chosen add-on counts once, with no quantity: 2.50 and 3.00 give 5.50.
Decimal TfrmVendaComplementoTouch::total_opcionais() const
{
    Decimal t;
    for (const TOpcional& o : cdsOpcionaisSelecionados)
        t = t + o.valor;
    return t;
}

void TfrmVendaComplementoTouch::SelecionarPainel(int i)
{
    if (i < 0 || i >= qrOpcional.size())
        return;
    atual = i;
    lbOpcionalAtual->setText(qrOpcional.at(i).descricao);
}

// Copies the current add-on into the chosen list, comparing by id, so those the caller passed in
// count as duplicates too. The current index is kept afterwards, so pressing the button again
// reports the add-on as already chosen.
void TfrmVendaComplementoTouch::btAdicionarClick()
{
    if (atual < 0 || atual >= qrOpcional.size())
        return;
    const TOpcional& o = qrOpcional.at(atual);
    for (const TOpcional& s : cdsOpcionaisSelecionados)
        if (s.id_opcional == o.id_opcional) {
            plat::MostrarMensagem(QStringLiteral("Atenção"), QStringLiteral("Opcional já adicionado!"),
                                  plat::Icone::Informacao);
            // The append below relies on this call leaving the method; otherwise the duplicate
            // would be added after the message.
            plat::Abort();
        }
    cdsOpcionaisSelecionados.append(o);
    mostrarSelecionados();
}

void TfrmVendaComplementoTouch::ExcluirSelecionado(int linha)
{
    if (linha < 0 || linha >= cdsOpcionaisSelecionados.size())
        return;
    cdsOpcionaisSelecionados.removeAt(linha);
    mostrarSelecionados();
}

// Rebuilds every row rather than only the changed one, because each X button captures its row
// number. With three rows, removing row 1 moves row 2 up, and its new button must capture 1.
void TfrmVendaComplementoTouch::mostrarSelecionados()
{
    grdSelecionados->setRowCount(int(cdsOpcionaisSelecionados.size()));
    for (int i = 0; i < cdsOpcionaisSelecionados.size(); ++i) {
        const TOpcional& o = cdsOpcionaisSelecionados.at(i);
        grdSelecionados->setItem(i, 0, new QTableWidgetItem(o.descricao));
        grdSelecionados->setItem(i, 1, new QTableWidgetItem(o.valor.paraTextoBrasil(2)));
        auto* excluir = new QPushButton(QStringLiteral("X"), grdSelecionados);
        excluir->setAutoDefault(false);
        connect(excluir, &QPushButton::clicked, this, [this, i] { ExcluirSelecionado(i); });
        grdSelecionados->setCellWidget(i, 2, excluir);
    }
    lbTotal->setText(QStringLiteral("Total: ") + total_opcionais().paraTextoBrasil(2));
}

void TfrmVendaComplementoTouch::btConfirmarClick()
{
    Confirmar();
}

void TfrmVendaComplementoTouch::btCancelarClick()
{
    // The caller's own list is untouched, since this dialog edits a copy.
    Tag = 0;
    reject();
}
