// Placeholder until the log browser lands.
export function LogBrowser() {
  return <div data-testid="log-browser" style={{ flex: 1 }} />;
}
