/*
 * Edits one database row at a time, held in qrCadastro and shown in editors bound to its columns.
 * A command moves the row into inserting or editing, and MudouEstado then copies it to the editors
 * and enables the controls that fit. Saving runs the other way: LerEditores puts changed values
 * into the row, and Gravar checks it, writes it in a transaction, keeps its key in m_chave and
 * reads it again. A refused delete can become a change of status. Heirs add their own steps
 * through hooks such as AntesGravar and DentroDaGravacao.
 */
#include "frmModeloCadastroSimples.h"

#include "Projeto.h"
#include "RotinasBanco.h"

#include <Abortar.h>
#include <Decimal.h>
#include <Formatos.h>
#include <Mensagens.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPair>
#include <exception>
#include <QPlainTextEdit>
#include <QPushButton>

using plat::Decimal;

namespace {

// Text made of blanks counts as empty, but the number 0 and a false value do not, so a mandatory
// numeric field accepts 0.
bool vazio(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    return v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

// Serves both to show a value and, in ValorDoEditor, to tell whether the text was changed. Both
// uses must format alike, or an untouched field would count as edited.
QString textoDoValor(const QVariant& v, TfrmModeloCadastroSimples::TTipoValor tipo, int casas)
{
    using T = TfrmModeloCadastroSimples::TTipoValor;
    if (!v.isValid() || v.isNull())
        return {};
    switch (tipo) {
    case T::Decimal:
        return plat::VariantDecimal(v).paraTextoBrasil(casas, false);
    case T::Data:
        return plat::VariantDataHora(v).date().toString(QStringLiteral("dd/MM/yyyy"));
    case T::DataHora:
        return plat::VariantDataHora(v).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case T::Logico:
        return plat::VariantLogico(v) ? QStringLiteral("S") : QStringLiteral("N");
    default:
        return plat::VariantTexto(v);
    }
}

// The editor's minimum stands for "no date", so that exact moment cannot be entered as a real
// value.
bool editorDataVazio(const QDateTimeEdit* e)
{
    return e->dateTime() == e->minimumDateTime();
}

}  // namespace

// Opens the row with the given key, or begins a new one when id_tabela is 0. No editor is bound
// yet at this point; each VincularCampo that follows fills its own.
TfrmModeloCadastroSimples::TfrmModeloCadastroSimples(QWidget* sender, const QString& tabela,
                                                     const QString& campo_empresa, const QString& nome_campo_chave,
                                                     const QString& nome_campo_status, int id_tabela,
                                                     bool permite_novo, bool permite_editar, bool permite_excluir,
                                                     const QString& nome_campo_chave2, int id_tabela2)
    : TfrmModelo(sender),
      campo_chave(nome_campo_chave),
      campo_chave2(nome_campo_chave2),
      campo_status(nome_campo_status),
      campo_empresa(campo_empresa),
      permite_novo(permite_novo),
      permite_editar(permite_editar),
      permite_excluir(permite_excluir),
      m_tabela(tabela)
{
    setObjectName(QStringLiteral("frmModeloCadastroSimples"));
    // Right to left: the bar reads Novo, Editar, Excluir, Salvar, Cancelar.
    btCancelar = NovoBotao(QStringLiteral("btCancelar"), QStringLiteral("Cancelar"));
    btSalvar = NovoBotao(QStringLiteral("btSalvar"), QStringLiteral("Salvar"));
    btExcluir = NovoBotao(QStringLiteral("btExcluir"), QStringLiteral("Excluir"));
    btEditar = NovoBotao(QStringLiteral("btEditar"), QStringLiteral("Editar"));
    btNovo = NovoBotao(QStringLiteral("btNovo"), QStringLiteral("Novo"));
    // The handlers can throw, as btExcluirClick does when it rethrows a refusal, so each runs
    // inside ExecutarComando instead of being connected directly.
    connect(btNovo, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btNovoClick(); }); });
    connect(btEditar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btEditarClick(); }); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btExcluirClick(); }); });
    connect(btSalvar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btSalvarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { plat::ExecutarComando([this] { btCancelarClick(); }); });

    // m_chaves and m_chave run in parallel: main key first, then the second key if there is one,
    // then the company. Reabrir reads position 0 and Acrescentar position 1, so this order must
    // stay.
    m_chaves << campo_chave;
    m_chave << id_tabela;
    if (!campo_chave2.isEmpty()) {
        m_chaves << campo_chave2;
        m_chave << id_tabela2;
    }
    if (!this->campo_empresa.isEmpty()) {
        m_chaves << this->campo_empresa;
        m_chave << Projeto.iEmp;
    }
    qrCadastro = std::make_unique<plat::RegistroEditavel>(m_tabela, m_chaves);
    qrCadastro->abrir(m_chave);
    // Set even when no row was found. The state is then Navegando, and TemRegistro tells whether
    // there is a row.
    m_aberta = true;

    btNovo->setVisible(permite_novo);
    btEditar->setVisible(permite_editar);
    btExcluir->setVisible(permite_excluir);
    // An id of 0 starts the insert whatever permite_novo says; that flag governs the button.
    if (id_tabela == 0)
        Acrescentar();
    MudouEstado();
}

TfrmModeloCadastroSimples::~TfrmModeloCadastroSimples() = default;

// Ends by refreshing every editor from the row. Bind before the user starts typing: text not yet
// taken in by LerEditores would be overwritten.
void TfrmModeloCadastroSimples::VincularCampo(const QString& coluna, QWidget* editor, const QString& rotulo,
                                              bool obrigatorio, TTipoValor tipo, int casas)
{
    TVinculo v;
    v.coluna = coluna;
    v.editor = editor;
    v.rotulo = rotulo;
    v.obrigatorio = obrigatorio;
    v.tipo = tipo;
    v.casas = casas;
    // Qt shows this text while the editor is at its minimum. It has to be a blank, since an empty
    // string turns the feature off; an editor with a text of its own keeps it.
    if (auto* d = qobject_cast<QDateTimeEdit*>(editor))
        if (d->specialValueText().isEmpty())
            d->setSpecialValueText(QStringLiteral(" "));  // the minimum stands for an empty date
    m_vinculos << v;
    MudouEstado();
}

// m_aberta outranks the row's own state, so after a delete or FecharRegistro the form counts as
// closed whatever qrCadastro holds.
TfrmModeloCadastroSimples::TEstado TfrmModeloCadastroSimples::Estado() const
{
    if (!m_aberta)
        return TEstado::Fechado;
    switch (qrCadastro->estado()) {
    case plat::RegistroEditavel::Estado::Editando:
        return TEstado::Editando;
    case plat::RegistroEditavel::Estado::Inserindo:
        return TEstado::Inserindo;
    default:
        return TEstado::Navegando;  // also an open register without a row
    }
}

bool TfrmModeloCadastroSimples::TemRegistro() const
{
    return m_aberta && qrCadastro->estado() != plat::RegistroEditavel::Estado::Fechado;
}

// Novo stays enabled on a closed form, so a new row can follow a delete. Editar and Excluir also
// need a row to work on. The widgets of EditsValidacao follow the editing state just as bound
// editors do.
void TfrmModeloCadastroSimples::ValidaBotoes()
{
    const TEstado e = Estado();
    const bool editando = e == TEstado::Editando || e == TEstado::Inserindo;
    btNovo->setEnabled(!editando && permite_novo);
    btEditar->setEnabled(e == TEstado::Navegando && permite_editar && TemRegistro());
    btExcluir->setEnabled(e == TEstado::Navegando && permite_excluir && TemRegistro());
    btSalvar->setEnabled(editando);
    btCancelar->setEnabled(editando);
    for (QWidget* w : std::as_const(EditsValidacao))
        w->setEnabled(editando);
    for (const TVinculo& v : std::as_const(m_vinculos))
        v.editor->setEnabled(editando);
}

// To be called after each change of state. The EstadoMudou hook runs last, so what it sets on a
// control is not undone by ValidaBotoes.
void TfrmModeloCadastroSimples::MudouEstado()
{
    MostrarRegistro();
    ValidaBotoes();
    EstadoMudou();
}

void TfrmModeloCadastroSimples::FecharRegistro()
{
    // The pending change is cancelled first, because Estado() answers Fechado once m_aberta is
    // false.
    if (Estado() == TEstado::Editando || Estado() == TEstado::Inserindo)
        qrCadastro->cancelar();
    m_aberta = false;
    MudouEstado();
}

// Company, second key and status are filled in before NovoRegistro, so that hook can read or
// replace them. The main key stays empty here, which is what lets Gravar draw one.
void TfrmModeloCadastroSimples::Acrescentar()
{
    qrCadastro->novo();
    if (!campo_empresa.isEmpty())
        qrCadastro->definir(campo_empresa, Projeto.iEmp);
    if (!campo_chave2.isEmpty())
        qrCadastro->definir(campo_chave2, m_chave.value(1));
    if (!campo_status.isEmpty())
        qrCadastro->definir(campo_status, 4);
    NovoRegistro();
    MudouEstado();
}

// Goes back to the last row opened or saved. A key of 0 means there is none, and the row stays as
// cancelar left it.
void TfrmModeloCadastroSimples::Reabrir()
{
    if (plat::VariantInteiro(m_chave.value(0)) != 0)
        qrCadastro->abrir(m_chave);
}

// The row is read again only while browsing, so values pending in an insert or edit are kept and
// shown again from the row.
void TfrmModeloCadastroSimples::Reler()
{
    if (TemRegistro() && Estado() == TEstado::Navegando)
        qrCadastro->atualizar();
    MudouEstado();
}

// Repeats NovoRegistro when the constructor began an insert, because a call made during base
// construction cannot reach an heir's override.
void TfrmModeloCadastroSimples::RegistroMontado()
{
    if (Estado() == TEstado::Inserindo)
        NovoRegistro();
    MudouEstado();
}

void TfrmModeloCadastroSimples::btNovoClick()
{
    if (!btNovo->isEnabled() || !permite_novo)
        return;
    // A delete or FecharRegistro lowers the flag; without raising it again Estado() would report
    // the new row as closed.
    m_aberta = true;
    Acrescentar();
}

void TfrmModeloCadastroSimples::btEditarClick()
{
    if (!btEditar->isEnabled() || !permite_editar || !TemRegistro())
        return;
    qrCadastro->editar();
    MudouEstado();
}

void TfrmModeloCadastroSimples::btSalvarClick()
{
    if (!btSalvar->isEnabled())
        return;
    // Taking the focus away makes an editor still in use finish its input, such as a half-typed
    // date, before LerEditores reads it.
    btSalvar->setFocus(Qt::OtherFocusReason);
    LerEditores();
    Gravar();
}

void TfrmModeloCadastroSimples::btCancelarClick()
{
    if (!btCancelar->isEnabled())
        return;
    btCancelar->setFocus(Qt::OtherFocusReason);
    // Noted before cancelar, which ends that state. A cancelled insert returns to the row of
    // m_chave; a cancelled edit reads its own row again.
    const bool inserindo = Estado() == TEstado::Inserindo;
    qrCadastro->cancelar();
    if (inserindo)
        Reabrir();
    else
        qrCadastro->atualizar();
    MudouEstado();
}

// Locks the row, looks for uses of it and deletes it in one transaction. A refusal ends in one of
// two ways: without a status column the heir or the caller is told, and with one the user may
// inactivate the row instead.
void TfrmModeloCadastroSimples::btExcluirClick()
{
    if (!btExcluir->isEnabled() || !permite_excluir || !TemRegistro())
        return;
    if (!plat::PerguntarSimNao(QStringLiteral("Atenção"),
                               QStringLiteral("Confirma a exclusão do registro? Esta ação não pode ser desfeita"),
                               plat::Icone::Pergunta))
        return;
    // The refusal is carried out of the block in these two, so the transaction and its row lock
    // are over before a question waits for the user.
    bool recusada = false;
    std::exception_ptr erro;
    {
        // A row held by another terminal is not a refused delete: that error reaches the caller.
        plat::Transacao t;
        qrCadastro->travar();
        try {
            if (RegistroEmUso()) {
                // A row used where no database key guards it is refused as the keys refuse a delete.
                recusada = true;
                erro = std::make_exception_ptr(plat::Erro(QStringLiteral("O registro está em uso e não pode ser excluído.")));
            } else {
                // Shares the transaction with the delete, so whatever the hook changed is undone
                // if the delete is refused.
                AntesExcluir();
                qrCadastro->excluir();
                t.confirmar();
            }
        } catch (const plat::ErroBanco&) {
            recusada = true;
            erro = std::current_exception();
        }
    }
    // Without a status there is nothing to inactivate: the heir may tell the user, now that the
    // transaction is over.
    if (recusada && campo_status.isEmpty()) {
        // A false result means the heir did not deal with it, and the stored exception goes on
        // with its original type.
        if (!ExclusaoRecusada())
            std::rethrow_exception(erro);
        return;
    }
    if (!recusada) {
        m_aberta = false;
        MudouEstado();
        return;
    }
    // The transaction is undone by now; the row is still the one shown.
    if (!plat::PerguntarSimNao(QStringLiteral("Atenção"),
                               QStringLiteral("Erro ao excluir o registro. A exclusão não é possível caso o item já "
                                              "tenha sido usado no sistema. Gostaria de inativar o item?"),
                               plat::Icone::Erro))
        return;
    // Uses the normal save, so the mandatory fields and the hooks apply here too. Gravar may put
    // the row back into editing when it fails, hence the cancel below before the error goes on.
    qrCadastro->editar();
    qrCadastro->definir(campo_status, 3);
    try {
        Gravar();
    } catch (...) {
        qrCadastro->cancelar();
        MudouEstado();
        throw;
    }
}

// Looks in each table of usos for the main key of the current row and stops at the first match.
// Names cannot be bound as parameters, so they pass through IdentificadorSQL, while the key and
// the company are bound.
bool TfrmModeloCadastroSimples::RegistroEmUso() const
{
    for (const TUso& u : usos) {
        plat::Consulta q;
        const QString tabela = plat::IdentificadorSQL(u.tabela);
        const QString coluna = plat::IdentificadorSQL(u.coluna);
        if (u.campoEmpresa.isEmpty()) {
            q.definirSQL(QStringLiteral("select 1 from %1 where %2 = :chave limit 1").arg(tabela, coluna));
        } else {
            q.definirSQL(QStringLiteral("select 1 from %1 where %2 = :chave and %3 = :empresa limit 1")
                             .arg(tabela, coluna, plat::IdentificadorSQL(u.campoEmpresa)));
            q.parametro(QStringLiteral("empresa"), Projeto.iEmp);
        }
        q.parametro(QStringLiteral("chave"), qrCadastro->valor(campo_chave));
        q.abrir();
        if (!q.vazia())
            return true;
    }
    return false;
}

// Looks at the row and not at the editors, so LerEditores has to run first. The first empty
// mandatory field stops the save, in the order of binding.
void TfrmModeloCadastroSimples::VerificarObrigatorios()
{
    for (const TVinculo& v : std::as_const(m_vinculos)) {
        if (!v.obrigatorio || !vazio(qrCadastro->valor(v.coluna)))
            continue;
        plat::MostrarMensagem(QStringLiteral("Atenção"),
                              QStringLiteral("O campo obrigatório ") + v.rotulo + QStringLiteral(" não foi preenchido!"),
                              plat::Icone::Aviso);
        // While a row is being inactivated after a refused delete the editors are still disabled
        // and cannot take the focus.
        if (v.editor->isEnabled())
            v.editor->setFocus(Qt::OtherFocusReason);
        plat::Abort();
    }
}

// Writes the pending insert or edit. On failure the exception goes to the caller and the row is
// left in the state it had, with the typed values, so the user can correct it and save again.
void TfrmModeloCadastroSimples::Gravar()
{
    VerificarObrigatorios();
    AntesGravar();
    // Read after AntesGravar, so a hook that ends the insert or edit also stops the write.
    const TEstado e = Estado();
    if (e != TEstado::Inserindo && e != TEstado::Editando)
        return;
    // What the user typed, so that a write undone after the row was already written (a failure of
    // the heir's rows) leaves the record as it was before "Salvar".
    QList<QPair<QString, QVariant>> digitado;
    for (const QString& c : qrCadastro->colunas())
        if (qrCadastro->alterado(c))
            digitado.append({c, qrCadastro->valor(c)});
    // A key already given, by the user or by a hook, is kept; one is drawn only for a new row
    // whose key is empty.
    const bool sortear = e == TEstado::Inserindo && gerar_chave && vazio(qrCadastro->valor(campo_chave));
    const auto restaurar = [&] {
        const auto atual = qrCadastro->estado();
        if (e == TEstado::Inserindo) {
            // If the write failed early the row is still being inserted and holds its values.
            // Otherwise a new insert is begun and the typed values are set again.
            if (atual != plat::RegistroEditavel::Estado::Inserindo) {
                qrCadastro->novo();
                for (const auto& [c, v] : std::as_const(digitado))
                    qrCadastro->definir(c, v);
            }
            // The key drawn is gone with the undone transaction: the next try draws again.
            if (sortear)
                qrCadastro->definir(campo_chave, QVariant());
        } else if (atual != plat::RegistroEditavel::Estado::Editando) {
            // The row in memory holds values the database has undone, so it is read again first.
            // Setting the typed values afterwards marks just those columns as changed.
            qrCadastro->atualizar();
            qrCadastro->editar();
            for (const auto& [c, v] : std::as_const(digitado))
                qrCadastro->definir(c, v);
        }
    };
    try {
        if (sortear) {
            QString filtro;
            QVariantMap parametros;
            // With a second key the number is drawn among the rows that share it, so numbering
            // runs separately for each value.
            if (!campo_chave2.isEmpty()) {
                filtro = plat::IdentificadorSQL(campo_chave2) + QStringLiteral(" = :chave2_cadastro");
                parametros.insert(QStringLiteral("chave2_cadastro"), qrCadastro->valor(campo_chave2));
            }
            const bool porEmpresa = !campo_empresa.isEmpty() && chave_por_empresa;
            // When numbering is not by company, the value 1 is paired with the column text "1":
            // compared, they match every row, so one sequence serves the whole table.
            InserirComProximoCodigo(
                m_tabela, campo_chave, porEmpresa ? Projeto.iEmp : 1, porEmpresa ? campo_empresa : QStringLiteral("1"),
                [this](int chave) {
                    // The key is in the row before it is written, so DentroDaGravacao can use it
                    // for rows that depend on this one.
                    qrCadastro->definir(campo_chave, chave);
                    qrCadastro->gravar();
                    DentroDaGravacao();
                },
                filtro, parametros);
        } else {
            // Covers edits and inserts that already have a key. An edit locks its row before
            // writing, and DentroDaGravacao comes before confirmar so that its rows are stored
            // together with this one or not at all.
            plat::Transacao t;
            if (e == TEstado::Editando)
                qrCadastro->travar();
            qrCadastro->gravar();
            DentroDaGravacao();
            t.confirmar();
        }
    } catch (...) {
        // With a drawn key the restore runs in each case, since the key must be cleared. Otherwise
        // it is needed only once gravar has finished and left the row in Navegando; an earlier
        // failure leaves the typed values in place.
        if (sortear || qrCadastro->estado() == plat::RegistroEditavel::Estado::Navegando)
            restaurar();
        throw;
    }
    // Takes the keys back from the row: a form opened with 0 whose insert drew 57 now holds 57,
    // and Reabrir returns to that row.
    for (int i = 0; i < m_chaves.size(); ++i)
        m_chave[i] = qrCadastro->valor(m_chaves.at(i));
    // Reads the stored row so that values filled in by the database or by DentroDaGravacao are
    // shown as well.
    qrCadastro->atualizar();
    MudouEstado();
}

// Without a row each editor receives an invalid value, which empties texts and dates and leaves a
// combo with no selection.
void TfrmModeloCadastroSimples::MostrarRegistro()
{
    for (const TVinculo& v : std::as_const(m_vinculos))
        MostrarValor(v, TemRegistro() ? qrCadastro->valor(v.coluna) : QVariant());
}

void TfrmModeloCadastroSimples::MostrarValor(const TVinculo& v, const QVariant& valor)
{
    if (auto* e = qobject_cast<QLineEdit*>(v.editor)) {
        e->setText(textoDoValor(valor, v.tipo, v.casas));
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(v.editor)) {
        p->setPlainText(plat::VariantTexto(valor));
    } else if (auto* c = qobject_cast<QCheckBox*>(v.editor)) {
        c->setChecked(plat::VariantLogico(valor));
    } else if (auto* cb = qobject_cast<QComboBox*>(v.editor)) {
        // An item is matched by its data if it has any, otherwise by its caption. An empty or
        // unknown value gives -1, no selection.
        int achado = -1;
        const QString texto = plat::VariantTexto(valor);
        for (int i = 0; i < cb->count() && achado < 0 && !vazio(valor); ++i) {
            const QVariant dado = cb->itemData(i);
            if ((dado.isValid() ? plat::VariantTexto(dado) : cb->itemText(i)) == texto)
                achado = i;
        }
        cb->setCurrentIndex(achado);
    } else if (auto* d = qobject_cast<QDateTimeEdit*>(v.editor)) {
        if (vazio(valor))
            d->setDateTime(d->minimumDateTime());
        else
            d->setDateTime(plat::VariantDataHora(valor));
    }
}

// Returns the editor's content in the column's type and reports in alterado whether it differs
// from the row. Line edits are compared as formatted text: a stored 1.2345 shown with two places
// as "1,23" counts as unchanged if left alone, so the hidden digits survive a save.
QVariant TfrmModeloCadastroSimples::ValorDoEditor(const TVinculo& v, bool* alterado) const
{
    const QVariant atual = TemRegistro() ? qrCadastro->valor(v.coluna) : QVariant();
    if (auto* e = qobject_cast<QLineEdit*>(v.editor)) {
        const QString texto = e->text();
        *alterado = texto != textoDoValor(atual, v.tipo, v.casas);
        const QString t = texto.trimmed();
        // Blank text becomes null for every type, so clearing a number stores no value instead of
        // 0.
        if (t.isEmpty())
            return {};
        bool ok = true;
        QVariant r;
        switch (v.tipo) {
        case TTipoValor::Texto:
            // Plain text keeps its outer blanks; the other types are converted from the trimmed
            // text.
            return texto;
        case TTipoValor::Inteiro: {
            // Text such as "12a", or a number beyond 64 bits, clears ok and is refused below.
            const qlonglong n = t.toLongLong(&ok);
            r = n;
            break;
        }
        case TTipoValor::Decimal:
            r = QVariant::fromValue(Decimal::deTextoBrasil(t, &ok));
            break;
        case TTipoValor::Data:
        case TTipoValor::DataHora: {
            const QDateTime dt = plat::TextoParaDataHora(t);
            ok = dt.isValid();
            r = v.tipo == TTipoValor::Data ? QVariant(dt.date()) : QVariant(dt);
            break;
        }
        case TTipoValor::Logico: {
            // Accepts S or N in either case; anything else is refused.
            const QString u = t.toUpper();
            ok = u == QLatin1String("S") || u == QLatin1String("N");
            r = u == QLatin1String("S");
            break;
        }
        }
        // The first invalid field stops the save. Fields bound before it are already in the row,
        // which stays in editing while the user corrects this one.
        if (!ok) {
            plat::MostrarMensagem(QStringLiteral("Atenção"),
                                  QStringLiteral("O valor do campo ") + v.rotulo + QStringLiteral(" não é válido!"),
                                  plat::Icone::Aviso);
            e->setFocus(Qt::OtherFocusReason);
            plat::Abort();
        }
        return r;
    }
    if (auto* p = qobject_cast<QPlainTextEdit*>(v.editor)) {
        const QString texto = p->toPlainText();
        *alterado = texto != plat::VariantTexto(atual);
        return texto.isEmpty() ? QVariant() : QVariant(texto);
    }
    if (auto* c = qobject_cast<QCheckBox*>(v.editor)) {
        *alterado = c->isChecked() != plat::VariantLogico(atual);
        return c->isChecked();
    }
    if (auto* cb = qobject_cast<QComboBox*>(v.editor)) {
        QVariant r;
        if (cb->currentIndex() >= 0) {
            // Data goes before the caption, the same choice MostrarValor makes, so the value read
            // is the one that would select this item again.
            const QVariant dado = cb->currentData();
            r = dado.isValid() ? dado : QVariant(cb->currentText());
        }
        *alterado = plat::VariantTexto(r) != plat::VariantTexto(atual) || vazio(r) != vazio(atual);
        return r;
    }
    if (auto* d = qobject_cast<QDateTimeEdit*>(v.editor)) {
        QVariant r;
        if (!editorDataVazio(d))
            r = v.tipo == TTipoValor::Data ? QVariant(d->date()) : QVariant(d->dateTime());
        // For a pure date the time is left out of the comparison: a stored 10/05 14:30 shown as
        // 10/05 is not a change. An empty side becomes an invalid date, which differs from any
        // real one.
        const QDateTime antes = vazio(atual) ? QDateTime() : plat::VariantDataHora(atual);
        const QDateTime depois = vazio(r) ? QDateTime() : plat::VariantDataHora(r);
        *alterado = v.tipo == TTipoValor::Data ? antes.date() != depois.date() : antes != depois;
        return r;
    }
    *alterado = false;
    // An editor of another kind reports no change, so LerEditores leaves its column alone.
    return {};
}

// Copies into the row just the fields that changed, which keeps the list of altered columns Gravar
// saves for its restore down to real changes. Outside an insert or edit it does nothing.
void TfrmModeloCadastroSimples::LerEditores()
{
    if (Estado() != TEstado::Editando && Estado() != TEstado::Inserindo)
        return;
    for (const TVinculo& v : std::as_const(m_vinculos)) {
        bool alterado = false;
        const QVariant valor = ValorDoEditor(v, &alterado);
        if (alterado)
            qrCadastro->definir(v.coluna, valor);
    }
}
