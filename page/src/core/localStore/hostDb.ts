import { invokeHost } from "../hostBridge";

/** The three statement forms of one identity's cache file. */
export interface LocalDb {
  exec(sql: string): Promise<void>;
  run(sql: string, params: unknown[]): Promise<void>;
  query<Row = Record<string, unknown>>(sql: string, params: unknown[]): Promise<Row[]>;
}

/** The identity's cache file in the desktop host. */
export function hostDb(identityPublicKey: string): LocalDb {
  return {
    exec: async (sql) => {
      await invokeHost("local_db_exec", { identityPublicKey, sql });
    },
    run: async (sql, params) => {
      await invokeHost("local_db_run", { identityPublicKey, sql, paramsJson: JSON.stringify(params) });
    },
    query: <Row>(sql: string, params: unknown[]) =>
      invokeHost<Row[]>("local_db_query", { identityPublicKey, sql, paramsJson: JSON.stringify(params) }),
  };
}
