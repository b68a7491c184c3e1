#pragma once
// A closed sale made an NFC-e: the sale read back from the database, the document built and
// authorised (or issued offline), written back to the sale exactly once, and printed. One object per
// operation.
//
// Numbering across terminals: the company's session lock is held from drawing the number until the
// write-back commits (never while printing). The number is drawn above the counter and above every
// number still pending; a document's key is put on its sale before the document leaves the terminal,
// so a document whose write-back was lost (an error, a killed program) is found and finished by the
// next issue of that company, never sent twice.
#include <Decimal.h>

#include <QDateTime>
#include <QString>
#include <chrono>

namespace plat {
class Conexao;
}
class AutorizarNFCe;
class TNFCe;

class GerarNFCe {
public:
    // On the connection given, else the program's main one.
    explicit GerarNFCe(plat::Conexao* conexao = nullptr);
    ~GerarNFCe();

    // True when the document exists (authorised, or signed and stored offline); when its write-back
    // failed mensagem says so. False for a refusal (another terminal issuing, a denied document) with
    // codigoRet and mensagem. Any failure before the document exists throws with its cause.
    bool Autorizar(int id_venda, int id_empresa, bool em_contingencia);

    int codigoRet = 0;
    QString mensagem;

    // How long to wait for another terminal of the company to finish its issue.
    std::chrono::milliseconds esperaTrava{60000};

private:
    struct Venda;
    void CarregarDadosVenda(Venda& v);
    void Preparar(AutorizarNFCe& b, const Venda& v);
    void ResolverPendentes(TNFCe& nfce);
    bool ResolverPendente(TNFCe& nfce, int venda, const QString& chave);
    int SortearNumero(int serie);
    void MarcarPendente(const QString& chave);
    void LimparPendente(int venda);
    // The counter, the sale and its closing rows from the document, in one transaction.
    void GravarRetorno(int venda, const QString& xml);
    // A denied document: the counter advances and the marker goes; the sale gets no key.
    void GravarDenegada(int venda, int numero);
    QString ChaveGravada(int venda);

    plat::Conexao* m_conexao;
    int id_venda = 0;
    int id_empresa = 0;
};
