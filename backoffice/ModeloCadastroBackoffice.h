#pragma once
// What the back office's record forms add to the single-record register: the code shown (the
// stored key, or the provisional one of a new record), the record picker of their lookups and
// the messages captioned "Atenção".
#include <frmModeloCadastroSimples.h>

#include <Mensagens.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QLineEdit;

namespace endereco {
class TCidadePorNomeEditor;
}

class TfrmModeloCadastroBackoffice : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmModeloCadastroBackoffice(QWidget* sender, const QString& tabela, const QString& campo_empresa,
                                 const QString& nome_campo_chave, const QString& nome_campo_status, int id_tabela,
                                 bool permite_novo = true, bool permite_editar = true, bool permite_excluir = true);

    // The shown code: the key of the row, or while inserting the company's largest plus one.
    QLineEdit* edCodigo = nullptr;

    bool EmEdicao() const { return Estado() == TEstado::Editando || Estado() == TEstado::Inserindo; }
    // The key of the row shown; 0 while inserting or without a row.
    int ChaveAtual() const;

    // The record picker over `sql` (its columns `visiveis` under `legendas`); the chosen row's column
    // `retorno`, or an invalid value when nothing was chosen.
    QVariant Escolher(const QString& sql, const QList<int>& visiveis, const QStringList& legendas, int retorno,
                      const QString& filtro = {}, const QString& ordem = {});

    // "Excluir" that closes the record afterwards in every case once it ran (deleted, inactivated or
    // declined), so that only "Novo" stays.
    void FecharAposExcluir();

    // The address pickers of the suppliers and customers: the chosen postal code (cep_002), the
    // picker started at the typed code, or the chosen city's id; invalid when nothing was chosen.
    QVariant EscolherCEP(const QString& digitado);
    QVariant EscolherCidade();

    // The city typed by name in `nome`: the chosen city's id goes into `codigo`, whose rule `regra`
    // then runs; a name of no city or of several empties `codigo` and `dependentes`. Only while the
    // record is edited or inserted.
    endereco::TCidadePorNomeEditor* CidadePorNome(QLineEdit* nome, QLineEdit* codigo, const QList<QLineEdit*>& dependentes,
                                                  std::function<void()> regra);

    static bool Perguntar(const QString& texto, plat::Icone icone = plat::Icone::Pergunta);
    static void Avisar(const QString& texto, plat::Icone icone = plat::Icone::Aviso);

protected:
    // Ends the heir's constructor: a record the base started before the heir existed gets the heir's
    // defaults now, and the editors show the state.
    void Montado();
    bool EstaMontado() const { return m_montado; }
    void EstadoMudou() override;
    // The editor's text as a key: 0 when it is empty or not a number.
    static int NumeroDoEditor(const QLineEdit* e);

private:
    QString m_tabelaCodigo;
    QString m_empresaCodigo;
    bool m_montado = false;
};
