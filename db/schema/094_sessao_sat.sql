-- The session numbers of the SAT and MF-e commands of every terminal. Terminals may share one MF-e
-- exchange folder, where the number alone tells their files apart, so all of them draw from this one
-- cycle: a number drawn is never drawn again before the cycle comes round, even when the transaction
-- that drew it is rolled back.
create sequence seq_numero_sessao_sat as integer minvalue 1 maxvalue 999998 start with 1 cycle;
