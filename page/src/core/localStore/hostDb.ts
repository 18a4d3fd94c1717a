import { invokeHost } from "../hostBridge";

/** One statement of a batch with its positional parameters. */
export interface Statement {
  sql: string;
  params: unknown[];
}

/** The statement forms of one identity's cache file. */
export interface LocalDb {
  exec(sql: string): Promise<void>;
  run(sql: string, params: unknown[]): Promise<void>;
  query<Row = Record<string, unknown>>(sql: string, params: unknown[]): Promise<Row[]>;
  /** Every statement in one transaction and one command: all of them, or none. */
  batch(statements: Statement[]): Promise<void>;
}

type Invoke = (command: string, args: Record<string, unknown>) => Promise<unknown>;

/** An identity's cache file behind the host's cache commands, as `invoke` reaches them. */
export function localDbOver(invoke: Invoke, identityPublicKey: string): LocalDb {
  return {
    exec: async (sql) => {
      await invoke("local_db_exec", { identityPublicKey, sql });
    },
    run: async (sql, params) => {
      await invoke("local_db_run", { identityPublicKey, sql, paramsJson: JSON.stringify(params) });
    },
    query: async <Row>(sql: string, params: unknown[]) =>
      (await invoke("local_db_query", { identityPublicKey, sql, paramsJson: JSON.stringify(params) })) as Row[],
    batch: async (statements) => {
      const list = statements.map(({ sql, params }) => ({ sql, paramsJson: JSON.stringify(params) }));
      await invoke("local_db_run_batch", { identityPublicKey, statements: list });
    },
  };
}

/** The identity's cache file in the desktop host. */
export function hostDb(identityPublicKey: string): LocalDb {
  return localDbOver(invokeHost, identityPublicKey);
}
