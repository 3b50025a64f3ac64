import { Link } from '@tanstack/react-router';

export function RememberLogIn() {
  return (
    <div className="text-center text-sm">
      Remember your password?{' '}
      <Link to="/login" className="underline underline-offset-4">
        Log in
      </Link>
    </div>
  );
}
