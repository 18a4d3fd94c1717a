export function PageRoot() {
  return (
    <main data-testid="app-root" style={{ fontFamily: "system-ui, sans-serif", padding: 24 }}>
      <h1>Lumetta</h1>
    </main>
  );
}
