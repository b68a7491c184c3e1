#pragma once
// Pieces shared by the base forms: the field kinds of a query, the read-only grid model of the lists and
// the record search, the window-wide key hook, focus moves, typed search terms and the touch keyboard.
#include <Decimal.h>
#include <Sql.h>

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QValidator>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class QKeyEvent;

class QTableView;
class QTableWidgetItem;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;

namespace apoio {

enum class TipoCampo { Inteiro, Decimal, Texto, Data, DataHora, Hora, Logico, Outro };

TipoCampo TipoDe(QMetaType tipo);
bool EhNumerico(TipoCampo t);

// The kinds of the columns of a SELECT given without its WHERE, by position. It runs with "where false",
// so no row is read; an empty list when the text cannot run on its own (the caller then falls back on
// the values it reads).
QList<TipoCampo> DescreverCampos(plat::Conexao* conexao, const QString& sqlSemWhere);

// The kind of each column of an open query, from the types its result names (numerics as decimals,
// though their values arrive as text), with or without rows.
QList<TipoCampo> TiposPelosValores(const plat::Consulta& q);

// Every row of an open query, kept in memory and handed to the view 50 rows at a time. The view shows
// only the visible columns, in their order, under their captions.
class TModeloGrade : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModeloGrade(QObject* parent = nullptr);

    // Reads every row of the query (its cursor ends after the last row).
    void carregar(plat::Consulta& q, const QList<TipoCampo>& tipos);
    void limpar();
    // Positions of the visible columns in the query's field list and their captions (caption i for the
    // i-th visible column; missing captions show the field's name).
    void definirVisiveis(const QList<int>& posicoes, const QStringList& legendas);

    // A column whose value is a key another table names: the grid shows the name (empty for a key
    // not among them) and exports it as text.
    void definirDescricoes(int campo, const QHash<QString, QString>& descricoes);
    bool descrito(int campo) const { return m_descricoes.contains(campo); }
    // The text a cell shows.
    QString texto(int linha, int campo) const;

    int linhas() const { return int(m_linhas.size()); }      // every row, shown or not yet
    int campos() const { return int(m_nomes.size()); }
    const QStringList& nomes() const { return m_nomes; }
    TipoCampo tipo(int campo) const { return m_tipos.value(campo, TipoCampo::Outro); }
    QVariant valor(int linha, int campo) const;
    const QList<int>& visiveis() const { return m_visiveis; }
    QString legenda(int coluna) const;  // caption of a visible column
    // The text a cell shows: decimals "#,##0.00", dates day/month/year.
    static QString Formatar(const QVariant& v, TipoCampo tipo);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    static constexpr int LinhasPorLeitura = 50;

private:
    QStringList m_nomes;
    QList<TipoCampo> m_tipos;
    QList<QVariantList> m_linhas;
    QList<int> m_visiveis;
    QStringList m_legendas;
    QHash<int, QHash<QString, QString>> m_descricoes;
    int m_exibidas = 0;
};

// A key hook of one window that sees key presses before the focused field does (the window's key
// preview). The handler gets the focused field (the window itself when none) and returns true to keep
// the key from the field.
class TTeclasJanela : public QObject {
    Q_OBJECT
public:
    using Manipulador = std::function<bool(QWidget* campo, QKeyEvent* e)>;
    TTeclasJanela(QWidget* janela, Manipulador m);
    ~TTeclasJanela() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget* m_janela;
    Manipulador m_manipulador;
};

// The field that has (or last had) the focus in the window; nullptr when none.
// The search bar of the list and search forms: "Termo de busca:", the term, "Buscando por:", the
// column choice (not a tab stop) and "Pesquisar".
struct TBarraBusca {
    QHBoxLayout* layout;
    QLabel* lbBusca;
    QLineEdit* edBusca;
    QLabel* lbCampoFiltro;
    QComboBox* cbCampoFiltro;
    QPushButton* btPesquisar;
};
TBarraBusca NovaBarraBusca(QWidget* pai);

// The read-only grid of the list and search forms: whole rows, one at a time, no editing.
QTableView* NovaGradeSomenteLeitura(QWidget* pai);

// A read-only cell of a QTableWidget grid, right-aligned for figures.
QTableWidgetItem* CelulaLeitura(const QString& texto, bool direita = false);

// A new child widget of `pai` under the object name that tests and key handlers find it by.
template <class W>
W* NovoNomeado(QWidget* pai, const char* nome)
{
    auto* w = new W(pai);
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// The "Confirma" and "Cancelar" buttons of a small dialog (btConfirma, btCancela), neither of them
// pressed by Enter on its own: the dialogs decide what Enter does.
void NovosBotoesConfirmaCancela(QWidget* dialogo, QPushButton*& btConfirma, QPushButton*& btCancela);

QWidget* CampoFocado(const QWidget* janela);
// Moves the focus to the next field of the window's tab order (Enter as Tab); false when there is none.
bool FocarProximoCampo(QWidget* janela);
// Centres the window on its screen.
void CentralizarNaTela(QWidget* janela);
// Widens a small dialog's minimum to what its caption bar needs for the whole title.
void LarguraDoTitulo(QWidget* janela);
// The choices and numbers below RAIZ (combo and spin boxes, now and not those made later) take the
// mouse wheel only once they have the focus (a click or Tab gives it): a page scrolled with the wheel
// scrolls on over them instead of changing the one that passes under the pointer.
void RodaSoComFoco(QWidget* raiz);
// A work screen opened at its design size, cut to the screen's free area, that can be resized down to
// what its layout needs and maximised.
void TamanhoDeTrabalho(QWidget* janela, QSize projeto);
// The size it opens with on a free area (the screen less its task bar): the design size, cut where
// it does not fit with the caption bar and borders the desktop draws around it.
QSize TamanhoInicialDeTrabalho(QSize projeto, QSize livre);
// The size the login picture is shown at above the fields of the login and of the manager's
// identification, on a free area (the screen less its task bar): its own size when it fits there with
// the fields, the buttons and the desktop's caption bar and borders, else reduced, its proportions
// kept, until it does. A picture made for the whole screen would push the fields below its edge.
QSize TamanhoFundoLogin(QSize imagem, QSize livre);
// True when w is the widget or a widget inside it.
bool Dentro(const QWidget* w, const QWidget* recipiente);

// Reads a typed search term as a value of a column's kind: numbers in the Brazilian form ("1.234,5";
// with `pontoDecimal`, a point separates decimals unless the term has a comma), dates as day/month/year,
// switches as S/SIM/N/NÃO/TRUE/FALSE/1/0. False when the term is not such a value (an integer column
// refuses a number with decimals: no row could match it).
bool ValorDoTermo(TipoCampo tipo, const QString& termo, bool pontoDecimal, QVariant& valor);

// An identifier of the form's own field list, checked before it goes into a search condition.
QString IdentificadorDoCampo(const QString& nome);

// A number typed the Brazilian way ("1.234,5"): digits, thousands points, one decimal comma and at most
// `casas` decimals (any number when below 0), never a sign. A value above `maximo` is refused as it is
// typed; an empty bound does not limit.
class TValidadorDecimal : public QValidator {
public:
    TValidadorDecimal(int casas, std::optional<plat::Decimal> maximo, QObject* parent);
    void definirMaximo(std::optional<plat::Decimal> maximo) { m_maximo = std::move(maximo); }
    const std::optional<plat::Decimal>& maximo() const { return m_maximo; }
    State validate(QString& texto, int& posicao) const override;

private:
    int m_casas;
    std::optional<plat::Decimal> m_maximo;
};

// The on-screen QWERTY keyboard of the touch screens: its keys are sent as key presses to the focused
// field of its window; "LIMPAR" clears that field.
class TTecladoTela : public QWidget {
    Q_OBJECT
public:
    explicit TTecladoTela(QWidget* parent = nullptr);
    static constexpr int Largura = 610;
    static constexpr int Altura = 200;
    void teclar(int tecla, const QString& texto);
    void limpar();
};

// The on-screen numeric keypad of the touch screens: digits, the decimal comma, Backspace, "LIMPAR"
// and "ENTER", sent as key presses to the focused field of its window, which keeps the focus.
class TTecladoNumerico : public QWidget {
    Q_OBJECT
public:
    explicit TTecladoNumerico(QWidget* parent = nullptr);
    static constexpr int Largura = 262;
    static constexpr int Altura = 260;
};

}  // namespace apoio
