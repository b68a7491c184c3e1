#include "EmuladorBematechTabelas.h"

namespace ecfteste {

namespace {

RespostaBematech Aceita(const QByteArray&, EstadoFiscalEmulado&)
{
    return {};
}

// A description as the tables compare them: trimmed, without regard to case.
QString Chave(const QString& descricao)
{
    return descricao.trimmed().toUpper();
}

}  // namespace

void InstalarTabelasBematech(EmuladorBematech& emu)
{
    using E = EmuladorBematech;

    // Byte 1 unused, then the 16 rates in hundredths of a percent, 4 BCD digits each.
    emu.tratarComando(26, [](const QByteArray&, EstadoFiscalEmulado& e) {
        RespostaBematech r;
        r.dados = QByteArray(1, '\0');
        for (int i = 1; i <= 16; ++i)
            r.dados += E::bcd(E::zn(e.aliquotas.value(i).valor, 2, 4), 2);
        return r;
    }, 33);
    // The rate takes the first free position.
    emu.tratarComando(7, [](const QByteArray& p, EstadoFiscalEmulado& e) {
        if (p.size() != 5)
            return E::parametrosInvalidos();
        for (int i = 1; i <= 16; ++i)
            if (!e.aliquotas.contains(i)) {
                e.aliquotas[i] = {E::valor(p.left(4), 2), p.at(4) == '1'};
                return RespostaBematech{};
            }
        return E::naoExecutado(5);
    });

    // The day's total of each rate, then the cash movements where each layout keeps them.
    const auto parciais = [](int tamanho, int sangria, int suprimento) {
        return [=](const QByteArray&, EstadoFiscalEmulado& e) {
            QByteArray d(tamanho, '\0');
            for (int i = 1; i <= 16; ++i)
                d.replace(7 * (i - 1), 7, E::bcd(E::zn(e.totais.value(QString::number(i).rightJustified(2, '0')), 2, 14), 7));
            const auto movimento = [&](const char* nome, int posicao) {
                bool ok = false;
                const plat::Decimal v = plat::Decimal::deTexto(e.outros.value(QLatin1String(nome)), &ok);
                d.replace(posicao - 1, 7, E::bcd(E::zn(ok ? v : plat::Decimal(), 2, 14), 7));
            };
            movimento("Bematech.TotalSangria", sangria);
            movimento("Bematech.TotalSuprimento", suprimento);
            RespostaBematech r;
            r.dados = d;
            return r;
        };
    };
    emu.tratarComando(87, parciais(436, 393, 400), 436);
    emu.tratarComando(27, parciais(219, 197, 204), 219);

    // An existing description answers its own index; a new one takes the first free position. One
    // digit a reply byte.
    emu.tratarComando(71, [&emu](const QByteArray& p, EstadoFiscalEmulado& e) {
        const QString descricao = QString::fromLatin1(p.left(16));
        int indice = 0;
        for (auto it = e.formasPagamento.constBegin(); it != e.formasPagamento.constEnd() && !indice; ++it)
            if (Chave(it->descricao) == Chave(descricao))
                indice = it.key();
        for (int i = 1; i <= (emu.mfd() ? 20 : 50) && !indice; ++i)
            if (!e.formasPagamento.contains(i)) {
                indice = i;
                e.formasPagamento[i] = {descricao.trimmed(), plat::Decimal(), p.mid(16, 1) != "2"};
            }
        if (!indice)
            return E::naoExecutado(19);
        RespostaBematech r;
        r.dados = QByteArray(1, char(indice / 10)) + char(indice % 10);
        return r;
    }, 2);
    emu.tratarComando(82, [](const QByteArray& p, EstadoFiscalEmulado& e) {
        const int indice = p.left(2).toInt();
        if (p.size() != 19 || indice < 1 || indice > 30)
            return E::parametrosInvalidos();
        e.relatorios[indice] = {QString::fromLatin1(p.mid(2)).trimmed(), 0};
        return RespostaBematech{};
    });
    emu.tratarComando(40, [](const QByteArray& p, EstadoFiscalEmulado& e) {
        const int indice = p.left(2).toInt();
        if (p.size() != 21 || indice < 1 || indice > 50)
            return E::parametrosInvalidos();
        e.naoFiscais[indice] = {QString::fromLatin1(p.mid(2)).trimmed(), plat::Decimal(), 0};
        return RespostaBematech{};
    });

    // Documents and readings that print: the frames tell what was asked.
    for (const quint8 codigo : {8, 20, 21, 25, 66, 67, 77, 78, 79, 81, 83, 124})
        emu.tratarComando(codigo, Aceita);
    emu.tratarComando(QByteArray(">@"), Aceita);
    emu.tratarComando(QByteArray(">EC"), [](const QByteArray& p, EstadoFiscalEmulado&) {
        RespostaBematech r;
        r.dados = "COO " + p.left(6) + " a " + p.mid(6, 6) + "\r\nFIM\r\n";
        return r;
    }, -1);
}

}  // namespace ecfteste
