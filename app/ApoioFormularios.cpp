/*
 * Gives the forms their common widgets, window sizing, key handling, value conversion and list
 * model. Query columns are reduced to a TipoCampo by TipoDe; TModeloGrade copies the rows into
 * memory and turns a value into text by that kind only when a cell is asked for, while
 * ValorDoTermo goes the other way, from typed text to a value. The key hook, the Enter-as-Tab move
 * and both touch keyboards find their target through CampoFocado, so the touch keys refuse the
 * focus themselves. Widgets are created under a parent, which owns them.
 */
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QComboBox>
#include <QTableView>
#include <QTableWidgetItem>
#include "ApoioFormularios.h"

#include <Decimal.h>
#include <Formatos.h>
#include <Teclado.h>

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>
#include <QTextEdit>

#include <algorithm>

namespace apoio {

// The labels, field, combo and button are children of pai, but the layout has no parent yet: the
// caller must add it to the form's own layout, or nothing positions the bar.
TBarraBusca NovaBarraBusca(QWidget* pai)
{
    TBarraBusca b;
    b.layout = new QHBoxLayout;
    b.lbBusca = new QLabel(QStringLiteral("Termo de busca:"), pai);
    b.lbBusca->setObjectName(QStringLiteral("lbBusca"));
    b.edBusca = new QLineEdit(pai);
    b.edBusca->setObjectName(QStringLiteral("edBusca"));
    b.lbBusca->setBuddy(b.edBusca);
    b.lbCampoFiltro = new QLabel(QStringLiteral("Buscando por:"), pai);
    b.lbCampoFiltro->setObjectName(QStringLiteral("lbCampoFiltro"));
    b.cbCampoFiltro = new QComboBox(pai);
    b.cbCampoFiltro->setObjectName(QStringLiteral("cbCampoFiltro"));
    b.cbCampoFiltro->setEditable(false);
    // ClickFocus lacks the TabFocus bit, so FocarProximoCampo passes over the combo just as the
    // Tab key does.
    b.cbCampoFiltro->setFocusPolicy(Qt::ClickFocus);
    b.lbCampoFiltro->setBuddy(b.cbCampoFiltro);
    b.btPesquisar = new QPushButton(QStringLiteral("Pesquisar"), pai);
    b.btPesquisar->setObjectName(QStringLiteral("btPesquisar"));
    // In a QDialog an auto-default button would be pressed by Enter typed in the search term.
    b.btPesquisar->setAutoDefault(false);
    b.layout->addWidget(b.lbBusca);
    b.layout->addWidget(b.edBusca, 1);
    b.layout->addWidget(b.lbCampoFiltro);
    b.layout->addWidget(b.cbCampoFiltro);
    b.layout->addWidget(b.btPesquisar);
    return b;
}

QTableWidgetItem* CelulaLeitura(const QString& texto, bool direita)
{
    auto* i = new QTableWidgetItem(texto);
    // Only the edit flag is removed, so the cell can still be selected and copied from.
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    if (direita)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

QTableView* NovaGradeSomenteLeitura(QWidget* pai)
{
    auto* grade = new QTableView(pai);
    grade->setObjectName(QStringLiteral("cxGrid1"));
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setAlternatingRowColors(true);
    grade->verticalHeader()->setVisible(false);
    // Tab leaves the grid for the next field instead of walking from cell to cell.
    grade->setTabKeyNavigation(false);
    return grade;
}

TipoCampo TipoDe(QMetaType tipo)
{
    switch (tipo.id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return TipoCampo::Inteiro;
    case QMetaType::Double:
    case QMetaType::Float:
        return TipoCampo::Decimal;
    case QMetaType::QString:
    case QMetaType::QChar:
        return TipoCampo::Texto;
    case QMetaType::QDate:
        return TipoCampo::Data;
    case QMetaType::QDateTime:
        return TipoCampo::DataHora;
    case QMetaType::QTime:
        return TipoCampo::Hora;
    case QMetaType::Bool:
        return TipoCampo::Logico;
    // Decimal is a type registered at run time, so its id is not a constant and cannot be a case
    // label.
    default:
        if (tipo == QMetaType::fromType<plat::Decimal>())
            return TipoCampo::Decimal;
        return TipoCampo::Outro;
    }
}

bool EhNumerico(TipoCampo t)
{
    return t == TipoCampo::Inteiro || t == TipoCampo::Decimal;
}

// Lets the database describe the result: an always-false condition is added and the kinds are read
// from the empty result's record. The text must end where a WHERE may follow; after an ORDER BY or
// GROUP BY the statement fails and the list comes back empty, as it does without a connection.
QList<TipoCampo> DescreverCampos(plat::Conexao* conexao, const QString& sqlSemWhere)
{
    // A failing statement would spoil an open transaction, and a text with parameters cannot run bare.
    if (!conexao || !conexao->conectado() || conexao->emTransacao()
        || !plat::SepararParametros(sqlSemWhere).nomes.isEmpty())
        return {};
    QSqlQuery q(conexao->db());
    // The line break keeps a line comment at the end of the text from swallowing the condition.
    if (!q.exec(sqlSemWhere + QStringLiteral("\nwhere false")))
        return {};
    QList<TipoCampo> r;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        r << TipoDe(rec.field(i).metaType());
    return r;
}

QList<TipoCampo> TiposPelosValores(const plat::Consulta& q)
{
    QList<TipoCampo> r;
    for (int i = 0; i < q.campos(); ++i)
        r << TipoDe(q.tipoCampo(i));
    return r;
}

// ---------------------------------------------------------------------------------------------
// TModeloGrade

TModeloGrade::TModeloGrade(QObject* parent) : QAbstractTableModel(parent) {}

// Replaces names, kinds and rows, but keeps the visible positions, captions and descriptions of an
// earlier load. On a new model it must run before definirVisiveis, which checks positions against
// the names read here. Everything happens between the two reset calls, so a view never sees names
// of one query beside rows of another.
void TModeloGrade::carregar(plat::Consulta& q, const QList<TipoCampo>& tipos)
{
    beginResetModel();
    m_nomes.clear();
    m_linhas.clear();
    const int n = q.campos();
    for (int i = 0; i < n; ++i)
        m_nomes << q.nomeCampo(i);
    m_tipos = tipos;
    // A list that is too short, such as the empty one from DescreverCampos, is filled up with
    // Outro, whose values are shown as plain text.
    while (m_tipos.size() < n)
        m_tipos << TipoCampo::Outro;
    for (q.primeiro(); !q.fim(); q.proximo()) {
        QVariantList linha;
        linha.reserve(n);
        for (int i = 0; i < n; ++i)
            linha << q.valor(i);
        m_linhas << linha;
    }
    // With 120 rows the view starts with 50; fetchMore raises that to 100 and then to 120.
    m_exibidas = qMin(int(m_linhas.size()), LinhasPorLeitura);
    endResetModel();
}

// Names, kinds and visible columns stay, so the grid keeps its headers while it is empty.
void TModeloGrade::limpar()
{
    beginResetModel();
    m_linhas.clear();
    m_exibidas = 0;
    endResetModel();
}

// Positions outside the loaded field list are dropped, and before the first carregar that means
// all of them. The model is reset because the number and meaning of its columns change.
void TModeloGrade::definirVisiveis(const QList<int>& posicoes, const QStringList& legendas)
{
    beginResetModel();
    m_visiveis.clear();
    for (int p : posicoes)
        if (p >= 0 && p < m_nomes.size())
            m_visiveis << p;
    m_legendas = legendas;
    endResetModel();
}

// Rows count over everything loaded, including those the view has not fetched yet. A row or field
// out of range gives an invalid QVariant, which texto shows as empty.
QVariant TModeloGrade::valor(int linha, int campo) const
{
    if (linha < 0 || linha >= m_linhas.size())
        return {};
    return m_linhas.at(linha).value(campo);
}

// A second call for the same field replaces its table. The table belongs to the field's position
// and outlives carregar and limpar, so a query with another column order needs its descriptions
// set again.
void TModeloGrade::definirDescricoes(int campo, const QHash<QString, QString>& descricoes)
{
    beginResetModel();
    m_descricoes.insert(campo, descricoes);
    endResetModel();
}

// The lookup key is the text plat::VariantTexto makes of the value, so the keys given to
// definirDescricoes must be written in that same form. Null values are not looked up and show as
// empty.
QString TModeloGrade::texto(int linha, int campo) const
{
    const QVariant v = valor(linha, campo);
    const auto d = m_descricoes.constFind(campo);
    if (d == m_descricoes.constEnd())
        return Formatar(v, tipo(campo));
    return v.isValid() && !v.isNull() ? d->value(plat::VariantTexto(v)) : QString();
}

QString TModeloGrade::legenda(int coluna) const
{
    if (coluna < m_legendas.size())
        return m_legendas.at(coluna);
    // A column that does not exist becomes position -1, for which the name list returns an empty
    // string.
    return m_nomes.value(m_visiveis.value(coluna, -1));
}

QString TModeloGrade::Formatar(const QVariant& v, TipoCampo tipo)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (tipo) {
    case TipoCampo::Decimal: {
        // Numerics can arrive as text, so the value is converted first; one that cannot be read as
        // a number is shown as it came rather than as zero.
        bool ok = false;
        const plat::Decimal d = plat::Decimal::deVariant(v, &ok);
        return ok ? d.paraTextoBrasil(2) : v.toString();
    }
    case TipoCampo::Data:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case TipoCampo::DataHora:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case TipoCampo::Hora:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case TipoCampo::Logico:
        return plat::VariantLogico(v) ? QStringLiteral("Sim") : QStringLiteral("Não");
    default:
        return plat::VariantTexto(v);
    }
}

int TModeloGrade::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_exibidas;
}

int TModeloGrade::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_visiveis.size());
}

QVariant TModeloGrade::data(const QModelIndex& index, int role) const
{
    // The limit is the number of rows handed to the view, not the number in memory: a row waiting
    // for fetchMore has no data here, though texto can already read it.
    if (!index.isValid() || index.row() >= m_exibidas || index.column() >= m_visiveis.size())
        return {};
    const int campo = m_visiveis.at(index.column());
    if (role == Qt::DisplayRole)
        return texto(index.row(), campo);
    // A numeric key replaced by a description shows a name, so it keeps the default left
    // alignment.
    if (role == Qt::TextAlignmentRole && EhNumerico(tipo(campo)) && !descrito(campo))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TModeloGrade::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return legenda(section);
}

bool TModeloGrade::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_exibidas < m_linhas.size();
}

// Hands the view the next block. With 120 rows and 50 shown it announces rows 50 to 99, then 100
// to 119, after which canFetchMore turns false.
void TModeloGrade::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    const int fim = qMin(int(m_linhas.size()), m_exibidas + LinhasPorLeitura);
    if (fim <= m_exibidas)
        return;
    // The new range must be announced while rowCount still returns the old number, so m_exibidas
    // changes only between the begin and end calls.
    beginInsertRows(QModelIndex(), m_exibidas, fim - 1);
    m_exibidas = fim;
    endInsertRows();
}

// ---------------------------------------------------------------------------------------------
// Keys and focus

TTeclasJanela::TTeclasJanela(QWidget* janela, Manipulador m)
    : QObject(janela), m_janela(janela), m_manipulador(std::move(m))
{
    // A filter on the application runs before the receiving widget and its own filters, which one
    // on the window could not do. It also sees the events of every other window, hence the tests
    // in eventFilter.
    qApp->installEventFilter(this);
}

TTeclasJanela::~TTeclasJanela()
{
    // qApp is null when the application object was destroyed before this hook.
    if (qApp)
        qApp->removeEventFilter(this);
}

// Qt remembers the focus widget of each window even while another window is active, so the result
// is not necessarily the widget receiving keys at this moment.
QWidget* CampoFocado(const QWidget* janela)
{
    return janela ? janela->focusWidget() : nullptr;
}

bool TTeclasJanela::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress || !objeto->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(objeto);
    // Dialogs and popups, such as an open combo list, are windows of their own, so their keys pass
    // untouched.
    if (w->window() != m_janela)
        return false;
    // Only the first receiver: a key the field ignores travels on to its parents.
    QWidget* focado = CampoFocado(m_janela);
    if (w != (focado ? focado : m_janela))
        return false;
    return m_manipulador(w, static_cast<QKeyEvent*>(evento));
}

// The focus chain is a ring, so the walk ends when it is back at its start; the field being left
// is never chosen again. With no focused field it starts at the window itself.
bool FocarProximoCampo(QWidget* janela)
{
    QWidget* inicio = CampoFocado(janela);
    if (!inicio)
        inicio = janela;
    for (QWidget* w = inicio->nextInFocusChain(); w && w != inicio; w = w->nextInFocusChain()) {
        if (w->window() != janela || w == janela)
            continue;
        // isVisibleTo asks whether the field would show once the window does, so the move also
        // works before the window is on screen. A field on a hidden page fails the test.
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(janela))
            continue;
        // Focus given to such a widget goes on to its proxy, which may be the very field being
        // left.
        if (w->focusProxy())
            continue;
        w->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

void CentralizarNaTela(QWidget* janela)
{
    QScreen* tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    // The geometry with the frame is used because move() also places the frame's corner; the
    // client area alone would leave the window off centre by its caption bar.
    QRect r = janela->frameGeometry();
    r.moveCenter(tela->availableGeometry().center());
    janela->move(r.topLeft());
}

bool Dentro(const QWidget* w, const QWidget* recipiente)
{
    // isAncestorOf is false for the widget itself, hence the separate comparison. A null on either
    // side gives false.
    return w && recipiente && (w == recipiente || recipiente->isAncestorOf(w));
}

// Valor is written only when the result is true; on a refusal it keeps what the caller had in it.
bool ValorDoTermo(TipoCampo tipo, const QString& termo, bool pontoDecimal, QVariant& valor)
{
    const QString t = termo.trimmed();
    switch (tipo) {
    case TipoCampo::Inteiro:
    case TipoCampo::Decimal: {
        bool ok = false;
        // With pontoDecimal, "1.5" is one and a half, while "1.234,5" has a comma and is read the
        // Brazilian way. Without it the point is a thousands separator.
        plat::Decimal d = pontoDecimal && !t.contains(QLatin1Char(','))
            ? plat::Decimal::deTexto(t, &ok)
            : plat::Decimal::deTextoBrasil(t, &ok);
        if (!ok)
            return false;
        if (tipo == TipoCampo::Inteiro) {
            // "10,5" truncates to 10, which differs from the number typed, so it is refused.
            if (d.arredondado(0, plat::Decimal::Arredondamento::Truncar) != d)
                return false;
            try {
                valor = QVariant(qlonglong(d.parteInteira()));
            } catch (const plat::Erro&) {
                // An Erro raised by the conversion becomes an ordinary refusal, since callers
                // expect a bool.
                return false;
            }
            return true;
        }
        // In the pontoDecimal case the number is brought to three decimals, so "1.2341" becomes
        // 1.234; otherwise it keeps the decimals typed.
        valor = QVariant::fromValue(pontoDecimal ? d.arredondado(3) : d);
        return true;
    }
    case TipoCampo::Data:
    case TipoCampo::DataHora: {
        const QDateTime dt = plat::TextoParaDataHora(t);
        if (!dt.isValid())
            return false;
        // A date column drops any time typed with the date.
        valor = tipo == TipoCampo::Data ? QVariant(dt.date()) : QVariant(dt);
        return true;
    }
    case TipoCampo::Logico: {
        const QString u = t.toUpper();
        static const QStringList sim = {QStringLiteral("S"), QStringLiteral("SIM"), QStringLiteral("T"),
                                        QStringLiteral("TRUE"), QStringLiteral("1")};
        static const QStringList nao = {QStringLiteral("N"), QStringLiteral("NÃO"), QStringLiteral("NAO"),
                                        QStringLiteral("F"), QStringLiteral("FALSE"), QStringLiteral("0")};
        if (sim.contains(u))
            valor = true;
        else if (nao.contains(u))
            valor = false;
        else
            return false;
        return true;
    }
    // Text, times and other kinds take the trimmed term as it is and never refuse it, not even an
    // empty one.
    default:
        valor = t;
        return true;
    }
}

// A column name cannot be bound as a parameter and has to be written into the SQL text, so one
// that is not a simple identifier raises an Erro that names it. An accepted name comes back
// unchanged.
QString IdentificadorDoCampo(const QString& nome)
{
    if (!plat::EhIdentificadorSimples(nome))
        throw plat::Erro(QStringLiteral("O campo \"%1\" não pode ser usado na busca.").arg(nome));
    return nome;
}

// The buttons are neither placed in a layout nor connected; the dialog does both with the pointers
// it gets back.
void NovosBotoesConfirmaCancela(QWidget* dialogo, QPushButton*& btConfirma, QPushButton*& btCancela)
{
    btConfirma = NovoNomeado<QPushButton>(dialogo, "btConfirma");
    btConfirma->setText(QStringLiteral("Confirma"));
    btConfirma->setAutoDefault(false);
    btCancela = NovoNomeado<QPushButton>(dialogo, "btCancela");
    btCancela->setText(QStringLiteral("Cancelar"));
    btCancela->setAutoDefault(false);
}

namespace {

// One filter object serves all the widgets RodaSoComFoco attaches it to. A widget with the focus
// gets its wheel events as usual; for the others the event goes to the nearest scroll area around
// them.
class TRodaSoComFoco : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        auto* w = qobject_cast<QWidget*>(objeto);
        if (evento->type() != QEvent::Wheel || !w || w->hasFocus())
            return false;
        // To the scrolled page around it, as if the pointer were on the page.
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) {
                QCoreApplication::sendEvent(area->viewport(), evento);
                return true;
            }
        // With no scroll area around it the event is marked as ignored, so Qt offers it to the
        // parents, while the true result still keeps it from the widget.
        evento->ignore();
        return true;
    }
};

}  // namespace

void RodaSoComFoco(QWidget* raiz)
{
    auto* filtro = new TRodaSoComFoco(raiz);
    const auto ligar = [filtro](QWidget* w) {
        // Under Qt's WheelFocus policy the wheel itself would give the focus, and the filter would
        // then let the event through. StrongFocus replaces whatever policy the widget had, so a
        // combo set to ClickFocus becomes a tab stop.
        w->setFocusPolicy(Qt::StrongFocus);
        w->installEventFilter(filtro);
    };
    for (QComboBox* c : raiz->findChildren<QComboBox*>())
        ligar(c);
    for (QAbstractSpinBox* s : raiz->findChildren<QAbstractSpinBox*>())
        ligar(s);
}

void LarguraDoTitulo(QWidget* janela)
{
    const QFontMetrics fm(QApplication::font("QMdiSubWindowTitleBar"));
    // The caption bar's buttons and margins take about four lines' height beside the text.
    const int largura = fm.horizontalAdvance(janela->windowTitle()) + 4 * fm.height() + 24;
    janela->setMinimumWidth(std::max(janela->minimumWidth(), largura));
}

QSize TamanhoInicialDeTrabalho(QSize projeto, QSize livre)
{
    // A window's own frame is known only once it is shown: room for a usual caption bar and borders,
    // or its lower edge goes under the task bar.
    const QSize moldura(8, 40);
    // Each side is cut on its own: a 1400 x 700 design on a free area of 1366 x 728 opens at 1358
    // x 688.
    return projeto.boundedTo(livre - moldura);
}

QSize TamanhoFundoLogin(QSize imagem, QSize livre)
{
    // The caption bar and borders, and the rows of fields, buttons and version below the picture
    // (the login's five at most) with the layout's margins.
    const QSize resto(8 + 24, 40 + 190);
    // On a free area smaller than the reserved room the difference is negative; one pixel is the
    // least that is passed on.
    const QSize cabe = (livre - resto).expandedTo(QSize(1, 1));
    if (imagem.isEmpty() || (imagem.width() <= cabe.width() && imagem.height() <= cabe.height()))
        return imagem;
    // On 1366 x 768 the room left is 1334 x 538, so a 1920 x 1080 picture becomes 956 x 538. The
    // lower bound matters for a very flat picture, whose height could round to zero.
    return imagem.scaled(cabe, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The old limits go first, because a window with a fixed size would hold resize() to it. Call this
// before showing the window: setWindowFlags hides one that is already visible. Without a screen
// the design size is used uncut.
void TamanhoDeTrabalho(QWidget* janela, QSize projeto)
{
    janela->setMinimumSize(0, 0);
    janela->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    janela->setWindowFlags(janela->windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    const QScreen* tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    janela->resize(tela ? TamanhoInicialDeTrabalho(projeto, tela->availableGeometry().size()) : projeto);
}

// ---------------------------------------------------------------------------------------------
// TValidadorDecimal

TValidadorDecimal::TValidadorDecimal(int casas, std::optional<plat::Decimal> maximo, QObject* parent)
    : QValidator(parent), m_casas(casas), m_maximo(std::move(maximo))
{
}

// Characters are checked first, then the decimals, then the value. Empty text, a lone comma, "12,"
// and "1.2" are Intermediate, so typing can go on; "1.234,5" is Acceptable when the decimals and
// the bound allow it. The text itself is never changed.
QValidator::State TValidadorDecimal::validate(QString& texto, int&) const
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t == QLatin1String(","))
        return Intermediate;
    const qsizetype virgula = t.indexOf(QLatin1Char(','));
    // Digits pass anywhere, points only before the comma, and only the first comma is allowed. A
    // minus sign falls out here.
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        const bool ponto = c == QLatin1Char('.') && (virgula < 0 || i < virgula);
        if (!c.isDigit() && !ponto && i != virgula)
            return Invalid;
    }
    // With two decimals allowed, "1,234" has 5 - 1 - 1 = 3 and is refused. With none allowed the
    // comma itself is refused.
    if (virgula >= 0 && m_casas >= 0 && (m_casas == 0 || t.size() - virgula - 1 > m_casas))
        return Invalid;
    // "12," and "1.2" (a thousands group not yet complete) are numbers still being typed.
    const QString inteiro = virgula >= 0 ? t.left(virgula) : t;
    const bool grupoIncompleto = inteiro.contains(QLatin1Char('.')) &&
                                 inteiro.size() - inteiro.lastIndexOf(QLatin1Char('.')) - 1 < 3 && virgula < 0;
    bool ok = false;
    // An unfinished number is parsed without its loose mark: "1.2" as 12 and "12," as 12. The
    // bound below is thus applied while typing, and further digits at the end could only make the
    // value larger.
    const plat::Decimal v =
        plat::Decimal::deTextoBrasil(grupoIncompleto ? QString(inteiro).remove(QLatin1Char('.')) : t.endsWith(QLatin1Char(',')) ? t.chopped(1) : t, &ok);
    if (!ok)
        return Invalid;
    if (m_maximo && v > *m_maximo)
        return Invalid;
    return grupoIncompleto || t.endsWith(QLatin1Char(',')) ? Intermediate : Acceptable;
}

// ---------------------------------------------------------------------------------------------
// TTecladoTela

TTecladoTela::TTecladoTela(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnTeclado"));
    setFixedSize(Largura, Altura);
    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(2, 2, 2, 2);
    grade->setSpacing(3);
    const QStringList linhas = {QStringLiteral("1234567890"), QStringLiteral("QWERTYUIOP"),
                                QStringLiteral("ASDFGHJKL"), QStringLiteral("ZXCVBNM")};
    // Makes one key that calls teclar with its code and text. The object name comes from the
    // caption, except for the space bar, whose caption is blank.
    auto tecla = [this](const QString& legenda, int codigo, const QString& texto) {
        auto* b = new QPushButton(legenda, this);
        b->setFocusPolicy(Qt::NoFocus);  // the field keeps the focus
        b->setAutoDefault(false);
        b->setObjectName(QStringLiteral("btTecla_") + (legenda == QStringLiteral(" ") ? QStringLiteral("ESPACO") : legenda));
        connect(b, &QPushButton::clicked, this, [this, codigo, texto] { teclar(codigo, texto); });
        return b;
    };
    for (int l = 0; l < linhas.size(); ++l)
        for (int c = 0; c < linhas.at(l).size(); ++c) {
            const QString s = linhas.at(l).mid(c, 1);
            // A key is two grid columns wide so that rows can be shifted by half a key: the third
            // row starts at column 1 and the fourth at column 2. The ten keys of the first row
            // fill columns 0 to 19, so the side keys start at 20. Qt's key codes for digits and
            // capital letters equal their character codes.
            grade->addWidget(tecla(s, s.at(0).unicode(), s), l, c * 2 + (l >= 2 ? l - 1 : 0), 1, 2);
        }
    grade->addWidget(tecla(QStringLiteral("<-"), Qt::Key_Backspace, QString()), 0, 20, 1, 3);
    auto* limparTecla = new QPushButton(QStringLiteral("LIMPAR"), this);
    limparTecla->setObjectName(QStringLiteral("btTecla_LIMPAR"));
    limparTecla->setFocusPolicy(Qt::NoFocus);
    limparTecla->setAutoDefault(false);
    connect(limparTecla, &QPushButton::clicked, this, [this] { limpar(); });
    grade->addWidget(limparTecla, 1, 20, 1, 3);
    grade->addWidget(tecla(QStringLiteral("ENTER"), Qt::Key_Return, QStringLiteral("\r")), 2, 20, 2, 3);
    grade->addWidget(tecla(QStringLiteral(" "), Qt::Key_Space, QStringLiteral(" ")), 4, 4, 1, 12);
}

// The target is looked up at each press, so the keys follow the focus; with no focused field the
// press does nothing.
void TTecladoTela::teclar(int tecla, const QString& texto)
{
    if (QWidget* alvo = CampoFocado(window()))
        plat::EnviarTecla(tecla, texto, alvo);
}

// Handles the line edit and the two text editors; a focused widget of another type is left as it
// is.
void TTecladoTela::limpar()
{
    QWidget* alvo = CampoFocado(window());
    if (auto* e = qobject_cast<QLineEdit*>(alvo))
        e->clear();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(alvo))
        p->clear();
    else if (auto* t = qobject_cast<QTextEdit*>(alvo))
        t->clear();
}

// ---------------------------------------------------------------------------------------------
// TTecladoNumerico

TTecladoNumerico::TTecladoNumerico(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnTecladoNumerico"));
    setFixedSize(Largura, Altura);
    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(2, 2, 2, 2);
    grade->setSpacing(3);
    auto tecla = [this](const QString& legenda, const QString& nome, std::function<void()> acao) {
        auto* b = new QPushButton(legenda, this);
        b->setObjectName(QStringLiteral("btNum_") + nome);
        b->setFocusPolicy(Qt::NoFocus);  // the field keeps the focus
        b->setAutoDefault(false);
        // Push buttons normally keep a fixed height; expanding both ways lets the keys fill the
        // panel.
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(b, &QPushButton::clicked, this, std::move(acao));
        return b;
    };
    // Returns the action of a key. It holds copies of the code and text, because it runs long
    // after the constructor has ended, and finds the focused field only when clicked.
    auto enviar = [this](int codigo, const QString& texto) {
        return [this, codigo, texto] {
            if (QWidget* alvo = CampoFocado(window()))
                plat::EnviarTecla(codigo, texto, alvo);
        };
    };
    // Read in rows of three from the top: "4" is at index 3, so it goes to row 1, column 0, and
    // its code is Key_0 + 4.
    const QString digitos = QStringLiteral("789456123");
    for (int i = 0; i < digitos.size(); ++i) {
        const QString d = digitos.mid(i, 1);
        grade->addWidget(tecla(d, d, enviar(Qt::Key_0 + d.toInt(), d)), i / 3, i % 3);
    }
    grade->addWidget(tecla(QStringLiteral(","), QStringLiteral("VIRGULA"), enviar(Qt::Key_Comma, QStringLiteral(","))), 3, 0);
    grade->addWidget(tecla(QStringLiteral("0"), QStringLiteral("0"), enviar(Qt::Key_0, QStringLiteral("0"))), 3, 1);
    grade->addWidget(tecla(QStringLiteral("<-"), QStringLiteral("APAGAR"), enviar(Qt::Key_Backspace, QString())), 3, 2);
    grade->addWidget(tecla(QStringLiteral("LIMPAR"), QStringLiteral("LIMPAR"), [this] {
        if (QWidget* alvo = CampoFocado(window()))
            plat::LimparCampo(alvo);
    }), 4, 0, 1, 1);
    grade->addWidget(tecla(QStringLiteral("ENTER"), QStringLiteral("ENTER"), enviar(Qt::Key_Return, QStringLiteral("\r"))), 4, 1, 1, 2);
}

}  // namespace apoio
